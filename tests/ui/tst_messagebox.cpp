// The window program's message box: a message marked selectable is shown as
// plain text the user can select and copy; any other keeps Qt's usual box.
#include "ui/UiFixture.h"
#include "ui/common/QtDialogPresenter.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

class TestMessageBox : public QObject {
    Q_OBJECT
private slots:
    void selectableText_data();
    void selectableText();
};

void TestMessageBox::selectableText_data()
{
    QTest::addColumn<bool>("selectable");
    QTest::newRow("selectable") << true;
    QTest::newRow("usual") << false;
}

void TestMessageBox::selectableText()
{
    QFETCH(bool, selectable);
    UiEnvironment env;
    QtDialogPresenter presenter;
    SetDialogPresenter(&presenter);
    MsgRequest request;
    request.caption = QStringLiteral("Com Setting");
    request.text = QStringLiteral("<b>/dev/ttyUSB0</b>\n\nsudo usermod -aG dialout $USER");
    request.selectable = selectable;

    bool seen = false;
    Qt::TextInteractionFlags flags;
    Qt::TextFormat format = Qt::AutoText;
    QString text;
    // Looks at the box once it is up, then closes it.
    std::function<void()> inspect = [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(0, inspect);
            return;
        }
        seen = true;
        flags = box->textInteractionFlags();
        format = box->textFormat();
        text = box->text();
        box->accept();
    };
    QTimer::singleShot(0, inspect);
    const MsgResult result = DialogPresenter().showMessage(request);
    SetDialogPresenter(nullptr);

    QCOMPARE(result, MsgResult::Ok);
    QVERIFY(seen);
    QCOMPARE(text, request.text);
    const Qt::TextInteractionFlags selecting =
        Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;
    if (selectable)
        QCOMPARE(flags & selecting, selecting);
    else
        QCOMPARE(flags, QMessageBox().textInteractionFlags());
    // Shown as written: a device path or group name holding "<" is no markup.
    QCOMPARE(format == Qt::PlainText, selectable);
}

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
