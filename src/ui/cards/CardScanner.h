#pragma once
#include <QObject>
#include <QString>

#include <functional>

class IDeviceLink;
class QTimer;

// Polls the door station's card reader for a scanning dialog. Its timer
// `ScanTimer` (200 ms, a child of the dialog) is off when created, goes on
// when the dialog is first shown, goes off for the length of each poll and,
// through TScanPause, for an OK press, and comes back on after each poll and
// after a failed OK. Everything runs on the interface thread; the timer is off
// while a command waits, so ticks never overlap.
class TCardScanner : public QObject {
    Q_OBJECT
public:
    using THandOver = std::function<void(const QString &cardNo)>;

    // handOver receives each scanned card number.
    TCardScanner(QObject *form, IDeviceLink *link, THandOver handOver);

    QTimer *ScanTimer() const { return m_timer; }

    // When the timer is off and nothing is running: empty the reader's buffer
    // (a card read before the dialog opened is not taken), then start polling.
    void FormActivate();
    // Nothing while no door station is linked; else 0xC9, and "Communication
    // error!" when it fails (the dialog goes on).
    void ResetScan();
    // One tick: nothing while unlinked; else one 0xC8 poll with the timer off.
    // A failed or empty poll is silent. A hit empties the buffer and is handed
    // to the dialog.
    void ScanTimerTimer();

private:
    friend class TScanPause;

    IDeviceLink *m_link;
    THandOver m_handOver;
    QTimer *m_timer;
    bool m_busy = false; // a poll, reset or OK press is running
};

// Holds polling off for the length of an OK press: the timer goes off at once
// and back on when the pause ends, unless KeepStopped was called (the dialog
// closes; its next showing starts polling again).
class TScanPause {
public:
    explicit TScanPause(TCardScanner &scanner);
    ~TScanPause();
    TScanPause(const TScanPause &) = delete;
    TScanPause &operator=(const TScanPause &) = delete;

    void KeepStopped() { m_restart = false; }

private:
    TCardScanner &m_scanner;
    bool m_restart = true;
};
