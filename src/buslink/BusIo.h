#pragma once
#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <optional>

class QAbstractEventDispatcher;
class TMy485Comm;
class TTickSource;

// Thrown out of a wait when the port failed meanwhile; it is closed by then.
struct TPortLost {};
// Thrown out of a wait when the waiting thread has been asked to end.
struct TWaitInterrupted {};

// Timed input and output on the bus port for the thread that owns it. Every wait
// blocks in the thread's event dispatcher until a byte arrives, the port fails,
// the time is up or (for wakeable waits) Wake() is called: no sleeping in slices.
// Lives in, and is used by, the thread that created it; only Wake() may be called
// from other threads.
class TBusIo : public QObject {
    Q_OBJECT
public:
    static constexpr uint32_t ByteGapMs = 50; // a frame ends after a longer silence

    // Times its waits on ticks (the system tick unless a test drives a clock).
    explicit TBusIo(TMy485Comm &comm, QObject *parent = nullptr);
    TBusIo(TMy485Comm &comm, TTickSource &ticks, QObject *parent = nullptr);
    ~TBusIo() override;

    // Ends the current or the next wakeable wait.
    void Wake();

    // True when a received byte waits; false when ms ticks passed or, if wakeable, Wake()
    // was called. Throws TPortLost or TWaitInterrupted.
    bool WaitForInput(uint32_t ms, bool wakeable);
    // Reads one frame: nothing when no byte comes within firstWait; ends at a
    // complete frame, a first byte other than STX, a frame that can no longer
    // become valid, a gap of more than ByteGapMs or frameLimit after the first byte.
    // frame is then empty, the validated frame, or the bytes from STX on; raw holds
    // every byte read.
    void ReadFrame(uint32_t firstWait, uint32_t frameLimit, QByteArray &frame, QByteArray &raw);
    // One byte that has arrived, or nothing.
    std::optional<quint8> ReadChar();
    // The byte ReadChar would return, left in place.
    std::optional<quint8> PeekChar();
    TTickSource &Ticks() const { return m_ticks; }
    // Writes bytes; throws TPortLost when the port fails.
    void Send(const QByteArray &bytes);

private:
    TMy485Comm &m_comm;
    TTickSource &m_ticks;
    QAbstractEventDispatcher *const m_dispatcher; // of the owning thread
    int m_moveListener = 0;
    QTimer m_timer;
    std::atomic<bool> m_wakePending{false};
};
