#include "ui/workspace/CustomLabels.h"

#include "util/SafeRead.h"

#include <QTextStream>

namespace {
// Far above any real table of labels.
constexpr qint64 kMaxLabelFileSize = 1 << 20;
} // namespace

bool TCustomLabels::Load(const QString &fileName)
{
    // Only a regular file: a FIFO under that name must not hold up the start.
    TReadResult file = ReadRegularFile(fileName, kMaxLabelFileSize);
    if (file.Status != TReadStatus::Ok) {
        m_lines.clear();
        m_loaded = false;
        return false;
    }
    QStringList lines;
    QTextStream in(&file.Data);
    while (!in.atEnd())
        lines << in.readLine();
    SetLines(lines);
    return true;
}

QString TCustomLabels::Lookup(const QString &text) const
{
    for (const QString &line : m_lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (line.left(eq).compare(text, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return text;
}
