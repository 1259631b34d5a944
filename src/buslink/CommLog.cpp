#include "buslink/CommLog.h"

#include "protocol/Encoding.h"

QString TCommLog::FormatLine(const QByteArray &data, uint32_t tick)
{
    return QString::number(tick) + QStringLiteral(":   ") + StrToHexText(data);
}

void TCommLog::AddLine(const QByteArray &data, uint32_t tick)
{
    if (data.isEmpty()) {
        return;
    }
    Append(FormatLine(data, tick)); // built outside the lock
}

void TCommLog::AddText(const QString &text, uint32_t tick)
{
    if (!text.isEmpty()) {
        Append(QString::number(tick) + QStringLiteral(":   ") + text);
    }
}

void TCommLog::Append(QString line)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_lines.push_back(std::move(line));
    while (m_lines.size() > static_cast<size_t>(m_maxLines)) {
        m_lines.pop_front();
        ++m_dropped;
    }
}

QStringList TCommLog::Fetch()
{
    std::deque<QString> taken;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        taken.swap(m_lines);
        m_dropped = 0;
    }
    QStringList out;
    out.reserve(static_cast<qsizetype>(taken.size()));
    for (auto &line : taken) {
        out.append(std::move(line));
    }
    return out;
}

qsizetype TCommLog::Size() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<qsizetype>(m_lines.size());
}

qint64 TCommLog::Dropped() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_dropped;
}

TCommLog &CommLog()
{
    static TCommLog log;
    return log;
}

QStringList FetchCommLog()
{
    return CommLog().Fetch();
}
