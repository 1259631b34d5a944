#pragma once
#include "buslink/PortAccess.h"
#include "ui/common/BaseBoxForm.h"

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

// The port the bus thread opens: a COM number, or on systems without COM
// names a device path (which then takes precedence over the number).
struct TPortChoice {
    int ComPortNumber = 1;
    QString PortName;
    int ComBaudRate = 9615;
};

// One serial device present on the system.
struct TSerialDeviceEntry {
    QString path;        // "/dev/ttyUSB0"
    QString description; // "FT232R USB UART (FTDI)"
};

// Tells who may open a device path; tests put in their own facts.
using TPortAccessCheck = std::function<TPortAccessFacts(const QString &device)>;

// The COM setting dialog. With COM names it lists "COM1" ... "COM12" (values
// 1 ... 12). Elsewhere it lists the serial devices present when it opens, with
// their descriptions, and accepts a typed device path. When the user may not
// open the chosen port, a "How to fix" button explains how to get access.
class TCommSettingForm : public TBaseBoxForm {
    Q_OBJECT
public:
    enum class PortStyle { ComNames, DevicePaths };
    static PortStyle SystemPortStyle();
    // The serial devices present now.
    static QList<TSerialDeviceEntry> PresentSerialDevices();

    TCommSettingForm(QWidget *owner, const TPortChoice &current,
                     PortStyle style = SystemPortStyle(),
                     const QList<TSerialDeviceEntry> &devices = PresentSerialDevices(),
                     TPortAccessCheck accessCheck = ReadPortAccessFacts);

    void ApplyLanguage() override;

    // Valid after the dialog closed with OK.
    const TPortChoice &Choice() const { return m_choice; }

    QComboBox *Edit_ComPort() const { return m_comPort; }
    QSpinBox *Edit_BaudRate() const { return m_baudRate; }
    QLabel *Label_PortDescription() const { return m_description; }
    QPushButton *Btn_HowToFix() const { return m_howToFix; }
    // What the user may do about the chosen port (problem None when it opens).
    const TPortAccessAdvice &PortAdvice() const { return m_advice; }

protected:
    void Btn_OKClick() override;

private:
    void showDescription();
    void checkAccess();
    void Btn_HowToFixClick();

    PortStyle m_style;
    TPortChoice m_choice;
    QLabel *m_labelComPort;
    QLabel *m_labelBaudRate;
    QComboBox *m_comPort;
    QSpinBox *m_baudRate;
    QLabel *m_description = nullptr;
    QPushButton *m_howToFix;
    TPortAccessCheck m_accessCheck;
    TPortAccessAdvice m_advice;
};
