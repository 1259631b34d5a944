/*
 * Holds the COM setting dialog: a port combo box, a hidden baud rate box, a description label, and
 * a "how to fix" button. With COM names the combo box offers fixed entries whose data is the port
 * number. Otherwise it is editable and lists the devices found, with their descriptions as
 * tooltips. Every change of the combo box text refreshes the description and runs the injected
 * access check. The check's advice decides whether the fix button is visible, and the button's
 * message is built from that same advice. OK turns the combo box text back into a TPortChoice and
 * copies the baud value through unchanged.
 */
#include "ui/shell/CommSettingForm.h"

#include "buslink/My485Comm.h"
#include "i18n/StringTable.h"
#include "util/DialogSeam.h"
#include "util/UserAction.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QSpinBox>

namespace {
// Count of fixed entries in the COM-name style. Entry i (0-based) is "COM(i+1)" and carries the
// number i+1 as data.
constexpr int kComCount = 12;

// "COM7" (any case) gives 7; anything else 0.
int comNumberOf(const QString &text)
{
    // The pattern is anchored and takes 1 to 3 digits, and the input is trimmed. So " com12 "
    // gives 12, while "COM1234" and "COM0" give 0, and OK then stores such a text as a device
    // path.
    static const QRegularExpression re(QStringLiteral("^COM([0-9]{1,3})$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(text.trimmed());
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The text that explains an advice; empty when there is nothing to explain.
QString adviceKey(const TPortAccessAdvice &advice)
{
    // JoinGroup gives the "fix" text when the advice carries a command and the "join" text
    // otherwise. None and NotFound give no key, so the fix button stays hidden.
    switch (advice.problem) {
    case TPortAccessProblem::JoinGroup:
        return advice.command.isEmpty() ? QStringLiteral("APP_PortPermissionJoin")
                                        : QStringLiteral("APP_PortPermissionFix");
    case TPortAccessProblem::LogInAgain:
        return QStringLiteral("APP_PortPermissionLogIn");
    case TPortAccessProblem::AskAdministrator:
        return QStringLiteral("APP_PortPermissionAsk");
    case TPortAccessProblem::None:
    case TPortAccessProblem::NotFound:
        break;
    }
    return {};
}

// Fills %s (device), %g (group) and %c (command) in one pass, so that a typed
// path holding "%g" stays as typed. The command gets a line of its own, where
// it is easy to select and copy.
QString adviceText(const QString &pattern, const TPortAccessAdvice &advice)
{
    QString out;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar next = i + 1 < pattern.size() ? pattern.at(i + 1) : QChar();
        // A '%' copies through unchanged when it is the last character or when s, g or c does not
        // follow it. "100%" and "%d" therefore stay as written.
        if (pattern.at(i) != u'%' || (next != u's' && next != u'g' && next != u'c')) {
            out += pattern.at(i);
            continue;
        }
        ++i;
        if (next == u's') {
            out += advice.device;
        } else if (next == u'g') {
            out += advice.group;
        } else {
            // For %c, spaces before the marker are dropped and the spaces after it are skipped.
            // For example, "Run %c then log in" becomes "Run", a blank line, the command, a blank
            // line, then "then log in". When %c starts or ends the pattern, the trim below removes
            // the outer blank lines.
            while (out.endsWith(u' '))
                out.chop(1);
            out += QStringLiteral("\n\n") + advice.command + QStringLiteral("\n\n");
            while (i + 1 < pattern.size() && pattern.at(i + 1) == u' ')
                ++i;
        }
    }
    return out.trimmed();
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
        // The manufacturer is added only when the description does not already contain it, for
        // example "FT232R USB UART" with "FTDI" becomes "FT232R USB UART (FTDI)". An empty
        // description leaves "(FTDI)" after the trim.
        if (!info.manufacturer().isEmpty() && !description.contains(info.manufacturer()))
            description += QStringLiteral(" (%1)").arg(info.manufacturer());
        out.append({info.systemLocation(), description.trimmed()});
    }
    return out;
}

TCommSettingForm::TCommSettingForm(QWidget *owner, const TPortChoice &current, PortStyle style,
                                   const QList<TSerialDeviceEntry> &devices,
                                   TPortAccessCheck accessCheck)
    : TBaseBoxForm(owner), m_style(style), m_choice(current), m_accessCheck(std::move(accessCheck))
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

    // The item data is the port number, so index 0 holds 1.
    if (style == PortStyle::ComNames) {
        for (int i = 1; i <= kComCount; ++i)
            m_comPort->addItem(QStringLiteral("COM%1").arg(i), i);
        // A number outside 1 ... 12 leaves no entry selected.
        m_comPort->setCurrentIndex(current.ComPortNumber >= 1 && current.ComPortNumber <= kComCount
                                       ? current.ComPortNumber - 1
                                       : -1);
    } else {
        // Typed text is never added as an item; OK reads it from currentText instead.
        m_comPort->setEditable(true);
        m_comPort->setInsertPolicy(QComboBox::NoInsert);
        for (const TSerialDeviceEntry &d : devices) {
            m_comPort->addItem(d.path, d.path);
            m_comPort->setItemData(m_comPort->count() - 1, d.description, Qt::ToolTipRole);
        }
        // The saved device path comes first. Failing that, a positive number is shown as "COM<n>",
        // which OK parses back into a number and a cleared path. Otherwise the text is empty.
        const QString currentText = !current.PortName.isEmpty() ? current.PortName
                                    : current.ComPortNumber > 0
                                        ? QStringLiteral("COM%1").arg(current.ComPortNumber)
                                        : QString();
        // findText matches exactly and with case. A saved path that is not in the list is put into
        // the edit field, so it is still shown.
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
        // The description follows the text only when it equals an item exactly; a typed path that
        // is not listed shows an empty hint.
        connect(m_comPort, &QComboBox::currentTextChanged, this, [this] { showDescription(); });
        showDescription();
    }

    // The baud rate is fixed by the bus; its box exists but stays hidden.
    m_labelBaudRate = new QLabel(clientArea());
    m_labelBaudRate->setObjectName(QStringLiteral("Label_BaudRate"));
    m_baudRate = new QSpinBox(clientArea());
    m_baudRate->setObjectName(QStringLiteral("Edit_BaudRate"));
    // QSpinBox clamps values outside the range. Within it, the saved rate, 9615 by default, passes
    // through OK unchanged even though the box is never shown.
    m_baudRate->setRange(0, 4000000);
    m_baudRate->setValue(current.ComBaudRate);
    grid->addWidget(m_labelBaudRate, 2, 0);
    grid->addWidget(m_baudRate, 2, 1);
    m_labelBaudRate->hide();
    m_baudRate->hide();

    // Shown only while the chosen port is refused for lack of permission.
    // Created after the port choice (nothing between takes focus), so Tab goes
    // from one to the other.
    m_howToFix = new QPushButton(clientArea());
    m_howToFix->setObjectName(QStringLiteral("Btn_HowToFix"));
    m_howToFix->setAutoDefault(false);
    grid->addWidget(m_howToFix, 3, 1, Qt::AlignLeft);
    connect(m_howToFix, &QPushButton::clicked, this,
            [this] { RunUserAction([this] { Btn_HowToFixClick(); }); });
    // This is connected in both styles, unlike the description. The first call makes the button's
    // visibility match the starting port before the dialog shows.
    connect(m_comPort, &QComboBox::currentTextChanged, this, [this] { checkAccess(); });
    checkAccess();

    grid->setRowStretch(4, 1);
    grid->setColumnStretch(1, 1);

    setDesignClientSize(style == PortStyle::ComNames ? QSize(247, 126) : QSize(340, 126));
}

void TCommSettingForm::showDescription()
{
    // The description label exists only in the device-path style.
    if (!m_description)
        return;
    const int index = m_comPort->findText(m_comPort->currentText());
    m_description->setText(index >= 0 ? m_comPort->itemData(index, Qt::ToolTipRole).toString()
                                      : QString());
}

void TCommSettingForm::checkAccess()
{
    const QString text = m_comPort->currentText().trimmed();
    // An empty text or a missing check function resets the advice to its default, which hides the
    // button. Otherwise the text goes through TMy485Comm::SystemLocation before it is checked.
    m_advice = text.isEmpty() || !m_accessCheck
                   ? TPortAccessAdvice{}
                   : AdvisePortAccess(m_accessCheck(TMy485Comm::SystemLocation(text)));
    m_howToFix->setVisible(!adviceKey(m_advice).isEmpty());
}

void TCommSettingForm::Btn_HowToFixClick()
{
    const QString key = adviceKey(m_advice);
    // If the advice has no text, the click shows nothing.
    if (key.isEmpty())
        return;
    MsgRequest request;
    request.caption = windowTitle();
    request.text = adviceText(LangText(key), m_advice);
    // The message is made selectable so the user can copy the command that adviceText set on its
    // own line.
    request.selectable = true;
    DialogPresenter().showMessage(request);
}

void TCommSettingForm::ApplyLanguage()
{
    TBaseBoxForm::ApplyLanguage();
    m_labelComPort->setText(LangText(QStringLiteral("Label_ComPort")));
    m_labelBaudRate->setText(LangText(QStringLiteral("Label_BaudRate")));
    const QString fix = LangText(QStringLiteral("Btn_HowToFix"));
    m_howToFix->setText(fix);
    // Removing '&' on a copy drops the mnemonic marker from the spoken name only: "&How to fix"
    // becomes "How to fix".
    m_howToFix->setAccessibleName(QString(fix).remove(u'&'));
    m_howToFix->setToolTip(LangText(QStringLiteral("Hint_HowToFix")));
    m_howToFix->setAccessibleDescription(m_howToFix->toolTip());
    setWindowTitle(LangText(QStringLiteral("Title_ComSetting")));
}

void TCommSettingForm::Btn_OKClick()
{
    // An index of -1 gives number 0, and the device path is always cleared in this style.
    if (m_style == PortStyle::ComNames) {
        // No entry chosen stores port 0, which no port matches.
        m_choice.ComPortNumber = m_comPort->currentIndex() + 1;
        m_choice.PortName.clear();
    } else {
        const QString text = m_comPort->currentText().trimmed();
        // "COM7" stores number 7 and clears the path, and an empty text stores 0. "/dev/ttyUSB0"
        // is stored as the path and keeps the previous number, which the path then overrides.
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
