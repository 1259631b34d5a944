#pragma once
#include "buslink/CmdExecutor.h"

#include <QObject>

#include <functional>

class QStatusBar;
class QTimer;
class TStatusPanel;

// A door station of the right model answers on the bus.
bool IsValidDeviceLink(const TLinkState &state);

// What the link supervision reads on every tick.
struct TLinkSnapshot {
    bool BusExists = false; // a communication thread runs
    TLinkState State;
    QString PortName;
};

// The link status of the main window: the COM and device panels of the status
// bar, the 100 ms supervision that updates them from the bus, and the two
// 500 ms timers that blink a lost port or door station. It changes a panel only
// when its content changes, and reports each loss of the door station once.
class TLinkStatus : public QObject {
    Q_OBJECT
public:
    using TSource = std::function<TLinkSnapshot()>;

    // Adds the three panels (0 COM, 1 device, 2 empty) to the status bar.
    TLinkStatus(QStatusBar *bar, TSource source, QObject *parent);

    void Start();
    void Stop();
    // Puts the panel words of the current language on the panels.
    void ApplyLanguage();

    TStatusPanel *Panel(int index) const;
    QTimer *RS485MonTimer() const { return m_monTimer; }
    QTimer *ComUnlinkTimer() const { return m_comUnlinkTimer; }
    QTimer *DevUnlinkTimer() const { return m_devUnlinkTimer; }

    // The timer handlers.
    void RS485MonTimerTimer();
    void ComUnlinkTimerTimer();
    void DevUnlinkTimerTimer();

signals:
    // The workspace's link indicator: a valid door station answers or not.
    void LinkIndicator(bool linked);
    // The port or the door station was lost: its information no longer holds.
    void DeviceInfoLost();

private:
    QTimer *addTimer(const char *name, int intervalMs, void (TLinkStatus::*handler)());
    void updatePortTip(const TLinkSnapshot &snapshot);
    void showLost(int panel, int picture, const QString &text, QTimer *blinkTimer);
    void blink(int panel, int picture, const QString &text);

    TSource m_source;
    TStatusPanel *m_panels[3] = {};
    QTimer *m_monTimer = nullptr;
    QTimer *m_comUnlinkTimer = nullptr;
    QTimer *m_devUnlinkTimer = nullptr;
};
