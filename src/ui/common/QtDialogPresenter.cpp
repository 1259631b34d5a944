/*
 * Implements the dialog seam with modal Qt dialogs, each parented to the window messageOwner
 * finds. A message request maps its icon and button set onto a QMessageBox, and the pressed button
 * back onto MsgResult. A file request configures a QFileDialog. A report opens in a print preview,
 * where an added button paints the same report into a PDF file. Preview callbacks fire from Qt
 * signals, so their failures go through RunUserAction.
 */
#include "ui/common/QtDialogPresenter.h"

#include "i18n/StringTable.h"
#include "util/Errors.h"
#include "util/SafeFile.h"
#include "util/UserAction.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>
#include <QUrl>

namespace {
// Order of preference: an open modal dialog, then the active window, then the first visible main
// window; nullptr makes the dialog a top-level window of its own.
QWidget *messageOwner()
{
    if (QWidget *w = QApplication::activeModalWidget())
        return w;
    if (QWidget *w = QApplication::activeWindow())
        return w;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits("QMainWindow"))
            return w;
    return nullptr;
}

QMessageBox::Icon toIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

MsgResult QtDialogPresenter::showMessage(const MsgRequest &request)
{
    QMessageBox box(messageOwner());
    box.setIcon(toIcon(request.icon));
    box.setWindowTitle(request.caption);
    // Plain text format stops the text from being read as rich text, so selectable details appear
    // exactly as given.
    if (request.selectable) {
        box.setTextFormat(Qt::PlainText);
        box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
    box.setText(request.text);
    switch (request.buttons) {
    case MsgButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        // With only Ok offered, the answer is Ok however the box was closed.
        box.exec();
        return MsgResult::Ok;
    case MsgButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        // Escape maps to No, so dismissing the question counts as a refusal.
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? MsgResult::Yes : MsgResult::No;
    case MsgButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        // Escape and the close button count as Cancel.
        box.setEscapeButton(QMessageBox::Cancel);
        switch (box.exec()) {
        case QMessageBox::Yes:
            return MsgResult::Yes;
        case QMessageBox::No:
            return MsgResult::No;
        default:
            return MsgResult::Cancel;
        }
    }
    // Reached only for a button set the switch does not handle.
    return MsgResult::Cancel;
}

QString QtDialogPresenter::askFileName(const FileRequest &request)
{
    QFileDialog dlg(messageOwner(), request.caption, request.directory, request.filter);
    dlg.setDefaultSuffix(request.defaultSuffix);
    if (request.mode == FileRequest::Mode::Open) {
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(QFileDialog::ExistingFile);
    } else {
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        // The device file is written without an overwrite question.
        dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    }
    // Cancel, or an accepted dialog with no selection, gives an empty name; saveReportPdf treats
    // that as no choice.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().constFirst();
}

namespace {
// The report as a PDF file chosen through the dialog seam.
void saveReportPdf(const ReportRequest &request)
{
    FileRequest r;
    r.caption = LangText(QStringLiteral("Btn_SavePdf"));
    r.filter = QStringLiteral("PDF File(*.pdf)");
    r.defaultSuffix = QStringLiteral("pdf");
    const QString name = AskSaveFileName(r);
    if (name.isEmpty())
        return;
    // A target that cannot be written is reported before any painting, as a TextError for the
    // caller's error handling.
    if (const QString problem = WriteTargetProblem(name); !problem.isEmpty())
        throw TextError(problem);
    // The inner scope ends writer and buffer before WriteFileAtomically reads the bytes; a throw
    // from setup or paint skips the write, so no partial file is left at the name.
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        writer.setTitle(request.title);
        request.setup(writer);
        request.paint(writer);
    }
    WriteFileAtomically(name, pdf);
}
} // namespace

void QtDialogPresenter::showReport(const ReportRequest &request)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(request.title);
    request.setup(printer);
    QPrintPreviewDialog dlg(&printer, messageOwner());
    dlg.setWindowTitle(request.title);
    // Capturing by reference holds because the dialog runs modally inside this call, so request
    // and dlg outlive every signal.
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&](QPrinter *p) {
        // No exception may leave a Qt signal: a failure is shown here.
        RunUserAction([&] { request.paint(*p); });
    });
    // The Save PDF action is added only when the preview has a tool bar; without one the preview
    // works without it.
    if (auto *tools = dlg.findChild<QToolBar *>()) {
        QAction *save = tools->addAction(LangText(QStringLiteral("Btn_SavePdf")));
        save->setObjectName(QStringLiteral("Action_SavePdf"));
        save->setToolTip(LangText(QStringLiteral("Hint_SavePdf")));
        QObject::connect(save, &QAction::triggered, &dlg,
                         [&] { RunUserAction([&] { saveReportPdf(request); }); });
    }
    dlg.resize(900, 800);
    dlg.exec();
}

int QtDialogPresenter::showForm(QObject &form)
{
    auto *dialog = qobject_cast<QDialog *>(&form);
    // A form that is not a QDialog is never shown and counts as Rejected.
    return dialog ? dialog->exec() : QDialog::Rejected;
}

bool QtDialogPresenter::openDocument(const QString &file)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}
