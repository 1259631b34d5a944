#pragma once
#include <QString>

#include <functional>

// One report of a long device operation to whoever shows the progress bar.
//
// Step follows the bar's conventions: 0 restarts the bar, -1 advances it by
// one, a positive number moves it to that position. Two further values carry
// no movement: ProgressStatus (only the status text changed) and ProgressDone
// (the operation ended: hide the bar and clear the status text).
struct TProgressReport {
    int Maximum = 0;
    int Step = 0;
    QString StatusKey; // string-table key of the status text; empty: no status
    QString StatusArg; // fills a "%d" placeholder of that text, when given

    // The status text in the current language. A key the string table does not
    // know is a fixed text and is shown as it is.
    QString StatusText() const;
};

constexpr int ProgressStatus = -2;
constexpr int ProgressDone = -3;

using ProgressCallback = std::function<void(const TProgressReport &)>;

// Keeps the bar's maximum and status between the steps of an operation and
// forwards every change to the callback (which may be empty).
class TProgress {
public:
    explicit TProgress(ProgressCallback callback = {}) : m_callback(std::move(callback)) {}

    void SetMaximum(int maximum) { m_report.Maximum = maximum; }
    int Maximum() const { return m_report.Maximum; }
    int Position() const { return m_position; }
    const QString &StatusKey() const { return m_report.StatusKey; }

    void SetStatus(const QString &key, const QString &arg = {});
    void StepProgress(int step);
    // Hides the bar and clears the status; called in every case at the end.
    void Done();

private:
    void emitReport(int step);

    ProgressCallback m_callback;
    TProgressReport m_report;
    int m_position = 0;
};

// Calls Done() when the scope ends, also when an error leaves it.
class TProgressScope {
public:
    explicit TProgressScope(TProgress &progress) : m_progress(progress) {}
    ~TProgressScope() { m_progress.Done(); }
    TProgressScope(const TProgressScope &) = delete;
    TProgressScope &operator=(const TProgressScope &) = delete;

private:
    TProgress &m_progress;
};
