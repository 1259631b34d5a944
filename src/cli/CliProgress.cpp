/*
 * Draws one progress line on standard error from the reports that TProgress delivers to show. Each
 * report updates the position, and the bar is redrawn only when enabled. clearLine erases the
 * drawn line on completion and in the destructor.
 */
#include "cli/CliProgress.h"

#include <unistd.h>

namespace {
constexpr int BarWidth = 30;
}

TCliProgressBar::TCliProgressBar(bool quiet)
    : m_enabled(!quiet && isatty(STDERR_FILENO)),
      m_progress([this](const TProgressReport &r) { show(r); })
{
}

TCliProgressBar::~TCliProgressBar()
{
    clearLine();
}

void TCliProgressBar::show(const TProgressReport &report)
{
    // Step 0 restarts the count, -1 advances it by one, and a positive step sets it. The position
    // is tracked even while drawing is disabled.
    if (report.Step == 0)
        m_position = 0;
    else if (report.Step == -1)
        ++m_position;
    else if (report.Step > 0)
        m_position = report.Step;
    if (!m_enabled)
        return;
    if (report.Step == ProgressDone) {
        clearLine();
        return;
    }
    const int maximum = std::max(report.Maximum, 1);
    const int shown = std::min(m_position, maximum);
    // With Maximum 200 and position 50, filled is 50 * 30 / 200 = 7 marks and the percentage is
    // 25. A position past the maximum is clamped, so it shows as 100 %.
    const int filled = shown * BarWidth / maximum;
    const QByteArray bar = QByteArray(filled, '#') + QByteArray(BarWidth - filled, '.');
    const QByteArray text = report.StatusText().toLocal8Bit();
    std::fprintf(stderr, "\r[%s] %3d%% %-40.40s", bar.constData(), shown * 100 / maximum,
                 text.constData());
    std::fflush(stderr);
    m_drawn = true;
}

void TCliProgressBar::clearLine()
{
    if (!m_drawn)
        return;
    // 78 spaces cover the widest line: a bracket, 30 bar cells, a bracket and space, three percent
    // digits, the sign and a space, and 40 text columns.
    std::fprintf(stderr, "\r%*s\r", BarWidth + 48, "");
    std::fflush(stderr);
    m_drawn = false;
}
