#include "ui/shell/CommSettingForm.h"

#include "i18n/StringTable.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QSpinBox>

namespace {
constexpr int kComCount = 12;

// "COM7" (any case) gives 7; anything else 0.
int comNumberOf(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^COM([0-9]{1,3})$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(text.trimmed());
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}
} // namespace

TCommSettingForm::PortStyle TCommSettingForm::SystemPortStyle()
{
#ifdef Q_OS_WIN
    return PortStyle::ComNames;
#else
    return PortStyle::DevicePaths;
#endif
}

QList<TSerialDeviceEntry> TCommSettingForm::PresentSerialDevices()
{
    QList<TSerialDeviceEntry> out;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        QString description = info.description();
        if (!info.manufacturer().isEmpty() && !description.contains(info.manufacturer()))
            description += QStringLiteral(" (%1)").arg(info.manufacturer());
        out.append({info.systemLocation(), description.trimmed()});
    }
    return out;
}

TCommSettingForm::TCommSettingForm(QWidget *owner, const TPortChoice &current, PortStyle style,
                                   const QList<TSerialDeviceEntry> &devices)
    : TBaseBoxForm(owner), m_style(style), m_choice(current)
{
    setObjectName(QStringLiteral("CommSettingForm"));
    auto *grid = new QGridLayout(clientArea());
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);

    m_labelComPort = new QLabel(clientArea());
    m_labelComPort->setObjectName(QStringLiteral("Label_ComPort"));
    m_comPort = new QComboBox(clientArea());
    m_comPort->setObjectName(QStringLiteral("Edit_ComPort"));
    m_comPort->setMinimumWidth(style == PortStyle::ComNames ? 120 : 220);
    m_labelComPort->setBuddy(m_comPort);
    grid->addWidget(m_labelComPort, 0, 0);
    grid->addWidget(m_comPort, 0, 1);

    if (style == PortStyle::ComNames) {
        for (int i = 1; i <= kComCount; ++i)
            m_comPort->addItem(QStringLiteral("COM%1").arg(i), i);
        // A number outside 1 ... 12 leaves no entry selected.
        m_comPort->setCurrentIndex(current.ComPortNumber >= 1 && current.ComPortNumber <= kComCount
                                       ? current.ComPortNumber - 1
                                       : -1);
    } else {
        m_comPort->setEditable(true);
        m_comPort->setInsertPolicy(QComboBox::NoInsert);
        for (const TSerialDeviceEntry &d : devices) {
            m_comPort->addItem(d.path, d.path);
            m_comPort->setItemData(m_comPort->count() - 1, d.description, Qt::ToolTipRole);
        }
        const QString currentText = !current.PortName.isEmpty() ? current.PortName
                                    : current.ComPortNumber > 0
                                        ? QStringLiteral("COM%1").arg(current.ComPortNumber)
                                        : QString();
        const int found = m_comPort->findText(currentText);
        if (found >= 0)
            m_comPort->setCurrentIndex(found);
        else
            m_comPort->setEditText(currentText);
        m_description = new QLabel(clientArea());
        m_description->setObjectName(QStringLiteral("Label_PortDescription"));
        m_description->setProperty("role", QStringLiteral("hint"));
        m_description->setWordWrap(true);
        grid->addWidget(m_description, 1, 1);
        connect(m_comPort, &QComboBox::currentTextChanged, this, [this] { showDescription(); });
        showDescription();
    }

    // The baud rate is fixed by the bus; its box exists but stays hidden.
    m_labelBaudRate = new QLabel(clientArea());
    m_labelBaudRate->setObjectName(QStringLiteral("Label_BaudRate"));
    m_baudRate = new QSpinBox(clientArea());
    m_baudRate->setObjectName(QStringLiteral("Edit_BaudRate"));
    m_baudRate->setRange(0, 4000000);
    m_baudRate->setValue(current.ComBaudRate);
    grid->addWidget(m_labelBaudRate, 2, 0);
    grid->addWidget(m_baudRate, 2, 1);
    m_labelBaudRate->hide();
    m_baudRate->hide();
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);

    setDesignClientSize(style == PortStyle::ComNames ? QSize(247, 126) : QSize(340, 126));
}

void TCommSettingForm::showDescription()
{
    if (!m_description)
        return;
    const int index = m_comPort->findText(m_comPort->currentText());
    m_description->setText(index >= 0 ? m_comPort->itemData(index, Qt::ToolTipRole).toString()
                                      : QString());
}

void TCommSettingForm::ApplyLanguage()
{
    TBaseBoxForm::ApplyLanguage();
    m_labelComPort->setText(LangText(QStringLiteral("Label_ComPort")));
    m_labelBaudRate->setText(LangText(QStringLiteral("Label_BaudRate")));
    setWindowTitle(LangText(QStringLiteral("Title_ComSetting")));
}

void TCommSettingForm::Btn_OKClick()
{
    if (m_style == PortStyle::ComNames) {
        // No entry chosen stores port 0, which no port matches.
        m_choice.ComPortNumber = m_comPort->currentIndex() + 1;
        m_choice.PortName.clear();
    } else {
        const QString text = m_comPort->currentText().trimmed();
        const int number = comNumberOf(text);
        if (number > 0 || text.isEmpty()) {
            m_choice.ComPortNumber = number;
            m_choice.PortName.clear();
        } else {
            m_choice.PortName = text;
        }
    }
    m_choice.ComBaudRate = m_baudRate->value();
    accept();
}
