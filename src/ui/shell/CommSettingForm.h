#pragma once
#include "ui/common/BaseBoxForm.h"

class QComboBox;
class QLabel;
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

// The COM setting dialog. With COM names it lists "COM1" ... "COM12" (values
// 1 ... 12). Elsewhere it lists the serial devices present when it opens, with
// their descriptions, and accepts a typed device path.
class TCommSettingForm : public TBaseBoxForm {
    Q_OBJECT
public:
    enum class PortStyle { ComNames, DevicePaths };
    static PortStyle SystemPortStyle();
    // The serial devices present now.
    static QList<TSerialDeviceEntry> PresentSerialDevices();

    TCommSettingForm(QWidget *owner, const TPortChoice &current,
                     PortStyle style = SystemPortStyle(),
                     const QList<TSerialDeviceEntry> &devices = PresentSerialDevices());

    void ApplyLanguage() override;

    // Valid after the dialog closed with OK.
    const TPortChoice &Choice() const { return m_choice; }

    QComboBox *Edit_ComPort() const { return m_comPort; }
    QSpinBox *Edit_BaudRate() const { return m_baudRate; }
    QLabel *Label_PortDescription() const { return m_description; }

protected:
    void Btn_OKClick() override;

private:
    void showDescription();

    PortStyle m_style;
    TPortChoice m_choice;
    QLabel *m_labelComPort;
    QLabel *m_labelBaudRate;
    QComboBox *m_comPort;
    QSpinBox *m_baudRate;
    QLabel *m_description = nullptr;
};
