/*
 * Drives the COM and device panels of the status bar from a snapshot function that the supervision
 * timer calls on every tick. A lost port or device puts up its lost picture and starts that
 * panel's blink timer. A blink timer that is already active is the marker that the loss has been
 * reported, so later ticks return early without emitting again. Start and Stop control only the
 * supervision timer; the blink timers stop when their link comes back.
 */
#include "ui/shell/LinkStatus.h"

#include "i18n/StringTable.h"
#include "ui/common/StatusPictures.h"
#include "ui/shell/StatusPanel.h"
#include "util/UserAction.h"

#include <QStatusBar>
#include <QTimer>

namespace {
constexpr int kMonitorIntervalMs = 100;
constexpr int kBlinkIntervalMs = 500;
// The "no picture" index, which blink uses for the blank half of each step.
constexpr int kNoImage = -1;

QString comText()
{
    return LangText(QStringLiteral("APP_Com"));
}

QString devText()
{
    return LangText(QStringLiteral("APP_Device"));
}
} // namespace

bool IsValidDeviceLink(const TLinkState &state)
{
    // The model test uses a case-sensitive prefix: "KSV50-2" passes, while "KSV5" and "ksv50"
    // fail.
    return state.DeviceLinked && state.DeviceType.left(5) == QLatin1String("KSV50");
}

TLinkStatus::TLinkStatus(QStatusBar *bar, TSource source, QObject *parent)
    : QObject(parent), m_source(std::move(source))
{
    const int widths[3] = {100, 100, 200};
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new TStatusPanel(bar, widths[i]);
        m_panels[i]->setObjectName(QStringLiteral("StatusBar_Panel%1").arg(i));
        bar->addWidget(m_panels[i]);
    }
    // These pictures hold from construction until the first supervision tick; no timer runs before
    // Start.
    m_panels[0]->SetImageIndex(PicPortClosed);
    m_panels[1]->SetImageIndex(PicDeviceUnlinked);
    m_monTimer = addTimer("RS485MonTimer", kMonitorIntervalMs, &TLinkStatus::RS485MonTimerTimer);
    m_comUnlinkTimer =
        addTimer("ComUnlinkTimer", kBlinkIntervalMs, &TLinkStatus::ComUnlinkTimerTimer);
    m_devUnlinkTimer =
        addTimer("DevUnlinkTimer", kBlinkIntervalMs, &TLinkStatus::DevUnlinkTimerTimer);
}

QTimer *TLinkStatus::addTimer(const char *name, int intervalMs, void (TLinkStatus::*handler)())
{
    auto *timer = new QTimer(this);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(intervalMs);
    // Each tick runs through RunUserAction, just as the menu commands do.
    connect(timer, &QTimer::timeout, this,
            [this, handler] { RunUserAction([this, handler] { (this->*handler)(); }); });
    return timer;
}

void TLinkStatus::Start()
{
    m_monTimer->start();
}

void TLinkStatus::Stop()
{
    // Blink timers that are already active keep running after Stop.
    m_monTimer->stop();
}

void TLinkStatus::ApplyLanguage()
{
    m_panels[0]->SetText(comText());
    m_panels[1]->SetText(devText());
}

TStatusPanel *TLinkStatus::Panel(int index) const
{
    return index >= 0 && index < 3 ? m_panels[index] : nullptr;
}

void TLinkStatus::updatePortTip(const TLinkSnapshot &snapshot)
{
    QString tip;
    // The tooltip shows the port error when there is one, otherwise the port name, and stays empty
    // without a bus thread. It is set only when it changes.
    if (snapshot.BusExists)
        tip = snapshot.State.PortError.isEmpty() ? snapshot.PortName : snapshot.State.PortError;
    if (m_panels[0]->toolTip() != tip)
        m_panels[0]->setToolTip(tip);
}

// A panel shows its lost picture and starts blinking.
void TLinkStatus::showLost(int panel, int picture, const QString &text, QTimer *blinkTimer)
{
    m_panels[panel]->SetImageIndex(picture);
    m_panels[panel]->SetText(text);
    blinkTimer->start();
}

void TLinkStatus::RS485MonTimerTimer()
{
    const TLinkSnapshot snapshot = m_source();
    updatePortTip(snapshot);
    if (!snapshot.BusExists || !snapshot.State.Connected) {
        // An active COM blink timer means this loss was already reported. Both panels blink,
        // because a lost port also means a lost device.
        if (m_comUnlinkTimer->isActive())
            return;
        showLost(0, PicPortClosed, comText(), m_comUnlinkTimer);
        showLost(1, PicDeviceUnlinked, devText(), m_devUnlinkTimer);
        emit LinkIndicator(false);
        emit DeviceInfoLost();
        return;
    }
    // The port is back: the blinking is stopped and the picture and word restored, since a blink
    // step may have left the panel blank.
    if (m_comUnlinkTimer->isActive())
        m_comUnlinkTimer->stop();
    if (m_panels[0]->ImageIndex() != PicPortOpen)
        m_panels[0]->SetImageIndex(PicPortOpen);
    if (m_panels[0]->Text() != comText())
        m_panels[0]->SetText(comText());

    if (IsValidDeviceLink(snapshot.State)) {
        if (m_devUnlinkTimer->isActive())
            m_devUnlinkTimer->stop();
        if (m_panels[1]->ImageIndex() != PicDeviceLinked)
            m_panels[1]->SetImageIndex(PicDeviceLinked);
        if (m_panels[1]->Text() != devText())
            m_panels[1]->SetText(devText());
        // This is emitted on every tick while the link is valid, not only when the link changes.
        emit LinkIndicator(true);
        return;
    }
    // The port is open but no valid device answers. Only the device panel blinks, and the loss is
    // reported once.
    if (m_devUnlinkTimer->isActive())
        return;
    showLost(1, PicDeviceUnlinked, devText(), m_devUnlinkTimer);
    emit LinkIndicator(false);
    emit DeviceInfoLost();
}

// One blink step of a lost panel: its picture and word, then nothing.
void TLinkStatus::blink(int panel, int picture, const QString &text)
{
    // Each step toggles between blank and shown. Just after showLost the picture is shown, so the
    // first tick blanks it and the next restores it, giving a full cycle of 1 s at 500 ms.
    const bool shown = m_panels[panel]->ImageIndex() != kNoImage;
    m_panels[panel]->SetImageIndex(shown ? kNoImage : picture);
    m_panels[panel]->SetText(shown ? QString() : text);
}

void TLinkStatus::ComUnlinkTimerTimer()
{
    blink(0, PicPortClosed, comText());
}

void TLinkStatus::DevUnlinkTimerTimer()
{
    blink(1, PicDeviceUnlinked, devText());
}
