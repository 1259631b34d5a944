// Every page, sub-page and dialog in every shipped language, in the program's
// own look: no caption, description, tab, option or grid heading is cut off,
// with the main window at its smallest and each dialog at its own size.
#include "i18n/LanguageFile.h"
#include "i18n/LanguageList.h"
#include "i18n/StringTable.h"
#include "ui/UiFixture.h"
#include "ui/cards/AccessCardInputForm.h"
#include "ui/cards/BatchCardInputForm.h"
#include "ui/cards/CardViewForm.h"
#include "ui/cards/MCardSettingForm.h"
#include "ui/common/TextFit.h"
#include "ui/shell/AppStyle.h"
#include "ui/shell/CommSettingForm.h"
#include "ui/shell/LinkStatus.h"
#include "ui/shell/MainForm.h"
#include "ui/shell/SplashForm.h"
#include "ui/shell/ViewLogForm.h"
#include "ui/workspace/DefDeviceWorkFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <cerrno>
#include <functional>

namespace {
QDir shippedDir()
{
    // The language files are read from the source tree named by KSV_SOURCE_DIR. If the variable is
    // unset, the path becomes "/lang".
    return QDir(qEnvironmentVariable("KSV_SOURCE_DIR") + QStringLiteral("/lang"));
}

// The abbreviation of every shipped language file.
QStringList shippedLanguages()
{
    QStringList abbrs;
    for (const QString &name : shippedDir().entryList({QStringLiteral("Language.*")}, QDir::Files))
        abbrs << name.section(u'.', 1);
    return abbrs;
}

struct NoLink : IDeviceLink {
    // It reports that no device is linked and offers a null command executor.
    bool DeviceLinked() const override { return false; }
    ICmdExecutor *CmdExecutor() override { return nullptr; }
};

// A program directory holding the shipped language files, one of them chosen.
struct LanguageEnvironment : UiEnvironment {
    explicit LanguageEnvironment(const QString &abbr)
    {
        const QDir lang = shippedDir();
        // Every shipped language file is copied into the environment's program directory before
        // switching.
        for (const QString &name : lang.entryList({QStringLiteral("Language.*")}, QDir::Files))
            QFile::copy(lang.filePath(name), path(name));
        // loaded keeps the result of SwitchLanguage, and each test checks it before looking at any
        // window.
        loaded = SwitchLanguage(abbr);
    }
    bool loaded = false;
};

// Lets posted layout requests run until the geometry stands.
void settle()
{
    // Each round delivers pending layout requests and then the rest of the queue. Handling one
    // round can post further requests, so it repeats.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

// Adds the clips not yet listed (the same control may be seen from several
// pages); steady, when given, runs after the events and before the look.
void collect(QWidget *root, QStringList &lines, const QString &abbr,
             const std::function<void()> &steady = {})
{
    settle();
    if (steady)
        steady();
    // A clip is added only when its description is not yet in lines.
    for (const TTextClip &clip : FindClippedTexts(root)) {
        const QString line = DescribeClip(clip, abbr);
        if (!lines.contains(line))
            lines << line;
    }
}

// Shows each page of pages in turn, and each page of every pager on it.
void walkPages(QTabWidget *pages, QStringList &lines, const QString &abbr,
               const std::function<void()> &steady)
{
    // Each top-level page is shown and checked, and then every tab widget inside it is stepped
    // through page by page.
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        collect(pages->window(), lines, abbr, steady);
        // findChildren searches recursively, so tab widgets nested inside other pagers are walked
        // too. collect checks the whole window each time, with duplicates dropped.
        for (QTabWidget *pager : pages->widget(i)->findChildren<QTabWidget *>()) {
            for (int j = 0; j < pager->count(); ++j) {
                pager->setCurrentIndex(j);
                collect(pages->window(), lines, abbr, steady);
            }
            // Each pager goes back to its first page before the walk moves on.
            pager->setCurrentIndex(0);
        }
    }
    pages->setCurrentIndex(0);
}

TCardList someCards()
{
    TCardList cards;
    // This makes six cards with eight-digit numbers 00001200, 00001207 and so on up to 00001235,
    // and two-digit second fields 01 to 06.
    for (int i = 0; i < 6; ++i)
        cards.Add(TCardItem(QStringLiteral("%1").arg(1200 + 7 * i, 8, 10, QLatin1Char('0')),
                            QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'))));
    return cards;
}

std::unique_ptr<TCardViewForm> cardView(IDeviceLink *link, TCardViewMode mode)
{
    auto view = CreateForm<TCardViewForm>(nullptr, link);
    view->SetCardList(someCards());
    view->SetMasterCards(QStringLiteral("00001111"), QStringLiteral("00002222"));
    view->SetMode(mode);
    // Only the Download mode gets a note, and a long path is used so its text is checked too.
    if (mode == TCardViewMode::Download)
        view->SetNote(QStringLiteral("/home/installer/cards-before-restore.acd"));
    return view;
}

// One control on a shown window of fixed size; `fits` decides whether its
// text gets the room it needs.
using ControlFactory = std::function<QWidget *(QWidget *window, bool fits)>;

// A widget that draws its caption itself, across its whole width.
class TPaintedProbe : public QWidget, public IPaintedTexts {
public:
    using QWidget::QWidget;
    QList<TPaintedText> PaintedTexts() const override
    {
        // It reports a single text, "Device", drawn in the widget's font across its whole rect, so
        // it is cut off whenever the widget is narrower than that word.
        return {{QStringLiteral("Probe"), QStringLiteral("Device"), font(), rect()}};
    }
};

const QString kLong = QStringLiteral("A caption far too long for a narrow control");

QWidget *sized(QWidget *w, bool fits, int narrow)
{
    // The size hint is read only after polishing, so it reflects the program's style.
    w->ensurePolished(); // the program's look decides the size hint
    // With room, the minimum size is the size hint so the layout cannot squeeze it. Otherwise the
    // width is fixed at narrow.
    if (fits)
        w->setMinimumSize(w->sizeHint());
    else
        w->setFixedWidth(narrow);
    return w;
}

// checker_data adds two rows for each entry: one where the text fits and one where it is cut off.
const std::pair<const char *, ControlFactory> kControls[] = {
    {"label",
     [](QWidget *win, bool fits) {
         auto *l = new QLabel(kLong, win);
         return sized(l, fits, 60);
     }},
    {"wrapped label too low",
     [](QWidget *win, bool fits) {
         // It is fixed at 120 px, and in the too-small case it gets a single line of height for a
         // text that needs several.
         auto *l = new QLabel(kLong + u' ' + kLong, win);
         l->setWordWrap(true);
         l->setFixedWidth(120);
         if (!fits)
             l->setFixedHeight(l->fontMetrics().height());
         return static_cast<QWidget *>(l);
     }},
    {"wrapped label with a long word",
     [](QWidget *win, bool fits) {
         // At the width of "Some short" plus 4 px the short words wrap, but the long German word
         // cannot break.
         auto *l = new QLabel(fits ? QStringLiteral("Some short words")
                                   : QStringLiteral("Übertragungsstatusanzeigefeld"),
                              win);
         l->setWordWrap(true);
         l->setFixedWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("Some short")) + 4);
         return static_cast<QWidget *>(l);
     }},
    {"elided label",
     [](QWidget *win, bool fits) {
         // Both rows get their full size hint. The too-small row still expects a finding, so a
         // text that already ends in "…" counts as cut off.
         auto *l = new QLabel(fits ? QStringLiteral("Loading...") : QStringLiteral("Load…"), win);
         return sized(l, true, 0);
     }},
    {"push button",
     [](QWidget *win, bool fits) {
         // The '&' is a mnemonic and is not drawn. The button is 90 px wide when short of room.
         auto *b = new QPushButton(QStringLiteral("&Download all parameters"), win);
         return sized(b, fits, 90);
     }},
    {"check box",
     [](QWidget *win, bool fits) { return sized(new QCheckBox(kLong, win), fits, 70); }},
    {"group box title",
     [](QWidget *win, bool fits) {
         // The title is drawn from an indent that the box's own size hint
         // leaves out: room enough is more than that hint.
         auto *g = new QGroupBox(kLong, win);
         // The width is one and a half times the title's advance with room, or 80 px without.
         g->setFixedWidth(fits ? g->fontMetrics().horizontalAdvance(kLong) * 3 / 2 : 80);
         return static_cast<QWidget *>(g);
     }},
    {"option list",
     [](QWidget *win, bool fits) {
         auto *c = new QComboBox(win);
         // AdjustToContents makes the size hint cover the longest item, kLong.
         c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
         c->addItems({QStringLiteral("Off"), kLong});
         return sized(c, fits, 80);
     }},
    {"tab caption",
     [](QWidget *win, bool fits) {
         auto *t = new QTabWidget(win);
         for (int i = 0; i < 4; ++i)
             t->addTab(new QWidget, kLong.left(20 + i));
         t->tabBar()->ensurePolished();
         // With room, the widget is at least as wide as the tab bar wants plus 10 px. Otherwise it
         // is fixed at 200 px.
         t->setMinimumWidth(fits ? t->tabBar()->sizeHint().width() + 10 : 0);
         if (!fits)
             t->setFixedWidth(200);
         return static_cast<QWidget *>(t);
     }},
    {"grid heading",
     [](QWidget *win, bool fits) {
         auto *grid = new QTableView(win);
         auto *model = new QStandardItemModel(2, 2, grid);
         model->setHorizontalHeaderLabels({kLong, QStringLiteral("Data")});
         grid->setModel(model);
         // The 700 px minimum means column 0 is limited only by its section size: its hint with
         // room, 60 px without.
         grid->setMinimumWidth(700);
         grid->horizontalHeader()->resizeSection(
             0, fits ? grid->horizontalHeader()->sectionSizeHint(0) : 60);
         return static_cast<QWidget *>(grid);
     }},
    {"painted text",
     [](QWidget *win, bool fits) {
         auto *p = new TPaintedProbe(win);
         const QFontMetrics fm(p->font());
         // It is exactly the width of "Device" with room, or 20 px, always one line high.
         p->setFixedSize(fits ? fm.horizontalAdvance(QStringLiteral("Device")) : 20, fm.height());
         return static_cast<QWidget *>(p);
     }},
};

using DialogFactory = std::function<std::unique_ptr<QDialog>(IDeviceLink *)>;

// dialogs_data pairs every entry here with every shipped language. Each factory builds its dialog
// for the given link.
const std::pair<const char *, DialogFactory> kDialogs[] = {
    {"ComSetting",
     [](IDeviceLink *) {
         TPortChoice port;
         port.ComPortNumber = 3;
         return CreateForm<TCommSettingForm>(nullptr, port, TCommSettingForm::PortStyle::ComNames,
                                             QList<TSerialDeviceEntry>());
     }},
    {"ComSettingHowToFix",
     [](IDeviceLink *) {
         // A device path the user may not open: the dialog shows its "How to fix" button.
         TPortChoice port;
         port.PortName = QStringLiteral("/dev/ttyUSB0");
         return CreateForm<TCommSettingForm>(
             nullptr, port, TCommSettingForm::PortStyle::DevicePaths,
             QList<TSerialDeviceEntry>{{port.PortName, QStringLiteral("FT232R USB UART (FTDI)")}},
             [](const QString &device) {
                 // Every device is refused with a group that may read and write, so the "How to
                 // fix" button is shown and its caption is checked.
                 return TPortAccessFacts{device, EACCES, QStringLiteral("dialout"),
                                         true,   false,  false};
             });
     }},
    {"ViewLog",
     [](IDeviceLink *) {
         auto log = CreateForm<TViewLogForm>(nullptr);
         log->SetLines({QStringLiteral("12345:   0A")});
         return log;
     }},
    {"CardInput",
     [](IDeviceLink *link) {
         return CreateForm<TAccessCardInputForm>(nullptr, link, QStringLiteral("00001111"),
                                                 QStringLiteral("00002222"));
     }},
    {"MasterCards", [](IDeviceLink *link) { return CreateForm<TMCardSettingForm>(nullptr, link); }},
    {"BatchInput", [](IDeviceLink *) { return CreateForm<TBatchCardInputForm>(nullptr); }},
    {"CardViewView", [](IDeviceLink *link) { return cardView(link, TCardViewMode::View); }},
    {"CardViewDelete", [](IDeviceLink *link) { return cardView(link, TCardViewMode::Delete); }},
    {"CardViewDownload", [](IDeviceLink *link) { return cardView(link, TCardViewMode::Download); }},
};
} // namespace

class TestTextFit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The program's style is applied to the whole application first, so every size hint
        // matches its look.
        ApplyAppStyle(*qApp);
        // On failure the message shows the directory that was searched.
        QVERIFY2(shippedLanguages().contains(QStringLiteral("ENU")),
                 qPrintable(shippedDir().path()));
    }

    void checker_data()
    {
        QTest::addColumn<int>("control");
        QTest::addColumn<bool>("fits");
        // Two rows are made per control, one with room and one too small.
        for (int c = 0; c < int(std::size(kControls)); ++c) {
            QTest::addRow("%s, room enough", kControls[c].first) << c << true;
            QTest::addRow("%s, too small", kControls[c].first) << c << false;
        }
    }

    // The check itself: each kind of control is found when its text is cut
    // off, and left alone when it has its room.
    void checker()
    {
        QFETCH(int, control);
        QFETCH(bool, fits);
        QWidget window;
        // The names "Fixture" and "Probe" are what the descriptions start with, or contain, in the
        // check below.
        window.setObjectName(QStringLiteral("Fixture"));
        auto *layout = new QVBoxLayout(&window);
        QWidget *w = kControls[control].second(&window, fits);
        w->setObjectName(QStringLiteral("Probe"));
        // AlignLeft keeps the layout from widening the probe beyond the size its factory set, and
        // the stretch takes up the spare height.
        layout->addWidget(w, 0, Qt::AlignLeft);
        layout->addStretch(1);
        window.show();
        // Checking waits until the window is exposed so it sees real geometry.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        settle();
        QStringList found;
        for (const TTextClip &clip : FindClippedTexts(&window))
            found << DescribeClip(clip, QStringLiteral("ENU"));
        if (fits) {
            QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
        } else {
            // Found, and nothing but the probe (or its tab bar or heading).
            QVERIFY(!found.isEmpty());
            for (const QString &line : std::as_const(found))
                QVERIFY2(line.startsWith(QStringLiteral("Fixture Probe ")) ||
                             line.contains(QStringLiteral(" in Probe [")),
                         qPrintable(line));
        }
    }

    void mainWindow_data()
    {
        QTest::addColumn<QString>("abbr");
        for (const QString &abbr : shippedLanguages())
            QTest::newRow(qPrintable(abbr)) << abbr;
    }

    // The main window at its smallest, every page and sub-page shown in turn.
    void mainWindow()
    {
        QFETCH(QString, abbr);
        // The environment comes first so the main window finds the copied language files.
        LanguageEnvironment env(abbr);
        QVERIFY(env.loaded);
        TMainForm w;
        w.ChangeLanguage(abbr);
        QCOMPARE(CurrentLanguageAbbr(), abbr);
        // The window is pointed at a path in the environment that does not exist.
        w.SetPortOverride(env.path(QStringLiteral("no-such-port")));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The window is shrunk to its minimum size, the tightest room the pages can get.
        w.resize(w.minimumSize());
        // The status words stand still (no blinking) while they are looked at.
        TLinkStatus *status = w.LinkStatus();
        // It stops the three timers and re-applies the language, so the status words are in their
        // steady form when they are checked.
        const auto steady = [status] {
            for (QTimer *t :
                 {status->RS485MonTimer(), status->ComUnlinkTimer(), status->DevUnlinkTimer()})
                t->stop();
            status->ApplyLanguage();
        };
        QStringList clipped;
        // Only the work pages of the device frame are walked, along with their sub-pages.
        walkPages(w.DefDeviceWorkFrame()->WorkPage(), clipped, abbr, steady);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
    }

    void dialogs_data()
    {
        QTest::addColumn<QString>("abbr");
        QTest::addColumn<int>("dialog");
        for (const QString &abbr : shippedLanguages())
            for (int d = 0; d < int(std::size(kDialogs)); ++d)
                QTest::addRow("%s-%s", qPrintable(abbr), kDialogs[d].first) << abbr << d;
    }

    // Each dialog at the size it takes by itself.
    void dialogs()
    {
        QFETCH(QString, abbr);
        QFETCH(int, dialog);
        LanguageEnvironment env(abbr);
        QVERIFY(env.loaded);
        NoLink link;
        // The dialog is created after the switch, so it is built with the chosen language's texts.
        std::unique_ptr<QDialog> form = kDialogs[dialog].second(&link);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QStringList clipped;
        collect(form.get(), clipped, abbr);
        // The dialog is closed before the verdict, so a failure leaves no dialog shown.
        form->reject();
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
    }

    // Like the main window test, there is one row per shipped language.
    void splash_data() { mainWindow_data(); }

    // The two texts drawn on the splash picture.
    void splash()
    {
        QFETCH(QString, abbr);
        LanguageEnvironment env(abbr);
        QVERIFY(env.loaded);
        TSplashForm splash;
        // ApplyLanguage sets the two texts and shows the splash screen that is checked.
        splash.ApplyLanguage();
        QVERIFY(QTest::qWaitForWindowExposed(splash.SplashScreen()));
        QStringList clipped;
        collect(splash.SplashScreen(), clipped, abbr);
        splash.HideSplash();
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
    }
};

QTEST_MAIN(TestTextFit)
#include "tst_textfit.moc"
