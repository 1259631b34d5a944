#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <mutex>

// The communication log: one line per burst of bytes sent or received on the bus,
// "<tick>:   <hex bytes>". The bytes of the two unlock codes (in the advanced
// parameters sent and in the reply to their query) show as "**" each: the log
// can be viewed and copied, the codes open the door. The communication thread adds lines; the log
// window takes all lines gathered since it last looked.
//
// The log is always written and the link check alone adds two lines a second,
// so it is bounded: past MaxLines the oldest lines are dropped. 20000 lines keep
// well over two hours of idle polling or a complete upload and card backup, and
// stay near 2 MB, little enough to show in one go.
class TCommLog {
public:
    static constexpr int MaxLines = 20000;

    explicit TCommLog(int maxLines = MaxLines) : m_maxLines(maxLines) {}

    // Appends the line for data (nothing when data is empty).
    void AddLine(const QByteArray &data, uint32_t tick);
    // Appends "<tick>:   <text>": what the thread made of the bytes logged before.
    void AddText(const QString &text, uint32_t tick);
    // All lines, oldest first; the log is empty afterwards.
    QStringList Fetch();
    // How many lines wait for the next Fetch.
    qsizetype Size() const;
    // Lines dropped for the bound since the last Fetch.
    qint64 Dropped() const;

    static QString FormatLine(const QByteArray &data, uint32_t tick);

private:
    void Append(QString line);

    mutable std::mutex m_lock;
    std::deque<QString> m_lines;
    qint64 m_dropped = 0;
    const int m_maxLines;
};

// Every byte as two hex digits, the bytes of an unlock code as "**".
QString MaskedHexText(const QByteArray &data);

// The program's communication log.
TCommLog &CommLog();
// All lines of the program's log since the last fetch; the log is empty afterwards.
QStringList FetchCommLog();
