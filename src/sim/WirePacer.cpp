/*
 * Stamps each pushed byte with the time it falls due and releases it from its queue once that time
 * has passed.
 */
#include "sim/WirePacer.h"

#include <algorithm>

void WirePacer::push(std::deque<Timed> &queue, const QByteArray &bytes, qint64 nowUs)
{
    for (char c : bytes) {
        if (m_enabled) {
            // One line-free time serves both queues. Three bytes pushed at 0 fall due at 1040,
            // 2080 and 3120; a byte sent at 1500 then waits until 4160.
            m_lineFreeUs = std::max(m_lineFreeUs, nowUs) + m_byteUs;
            queue.push_back({m_lineFreeUs, c});
        } else {
            queue.push_back({nowUs, c});
        }
    }
}

QByteArray WirePacer::take(std::deque<Timed> &queue, qint64 nowUs)
{
    QByteArray out;
    while (!queue.empty() && queue.front().dueUs <= nowUs) {
        out.append(queue.front().byte);
        queue.pop_front();
    }
    return out;
}

void WirePacer::pushIn(const QByteArray &bytes, qint64 nowUs)
{
    push(m_in, bytes, nowUs);
}

QByteArray WirePacer::takeIn(qint64 nowUs)
{
    return take(m_in, nowUs);
}

void WirePacer::pushOut(const QByteArray &bytes, qint64 nowUs)
{
    push(m_out, bytes, nowUs);
}

QByteArray WirePacer::takeOut(qint64 nowUs)
{
    return take(m_out, nowUs);
}

qint64 WirePacer::nextDueUs() const
{
    qint64 next = -1;
    for (const auto *q : {&m_in, &m_out}) {
        if (!q->empty() && (next < 0 || q->front().dueUs < next))
            next = q->front().dueUs;
    }
    return next;
}
