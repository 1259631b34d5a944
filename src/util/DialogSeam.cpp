/*
 * Routes every message box, file question, report preview, form and document-open request through
 * one presenter, held in a function-local static pointer that SetDialogPresenter replaces and
 * DialogPresenter reads. When no presenter is set, a SilentPresenter answers with the least
 * committing result and inherits the interface's do-nothing defaults for reports, forms and
 * documents. The message routines build a MsgRequest, looking the caption up in the string table
 * on every call, and pass it to whichever presenter is current at that moment.
 */
#include "util/DialogSeam.h"

#include "util/Errors.h"
#include "util/TextLookup.h"

namespace {
class SilentPresenter : public IDialogPresenter {
public:
    MsgResult showMessage(const MsgRequest &request) override
    {
        // Each button set gets the answer that commits to nothing: Ok for a plain message, No for
        // YesNo, Cancel for YesNoCancel.
        switch (request.buttons) {
        case MsgButtons::Ok:
            return MsgResult::Ok;
        case MsgButtons::YesNo:
            return MsgResult::No;
        case MsgButtons::YesNoCancel:
            return MsgResult::Cancel;
        }
        // Reached only for a buttons value outside the three enumerators.
        return MsgResult::Cancel;
    }
    QString askFileName(const FileRequest &) override { return {}; }
};

// Returning a reference lets SetDialogPresenter assign the same pointer that DialogPresenter
// reads.
IDialogPresenter *&current()
{
    static IDialogPresenter *p = nullptr;
    return p;
}

MsgResult show(const QString &captionKey, const QString &text, MsgIcon icon, MsgButtons buttons)
{
    MsgRequest r;
    // An empty key leaves the caption null instead of looking it up; ShowInfo relies on this.
    r.caption = captionKey.isEmpty() ? QString() : LookupText(captionKey);
    r.text = text;
    r.icon = icon;
    r.buttons = buttons;
    return DialogPresenter().showMessage(r);
}
} // namespace

void SetDialogPresenter(IDialogPresenter *presenter)
{
    current() = presenter;
}

IDialogPresenter &DialogPresenter()
{
    static SilentPresenter silent;
    IDialogPresenter *p = current();
    return p ? *p : silent;
}

void ShowErrorAbort(const QString &text)
{
    ShowError(text);
    // The message has already been shown, so SilentAbort ends the action without the boundary
    // showing a second one.
    throw SilentAbort();
}

void ShowError(const QString &text)
{
    show(QStringLiteral("APP_ErrorTitle"), text, MsgIcon::Error, MsgButtons::Ok);
}

void ShowInfo(const QString &text)
{
    show(QString(), text, MsgIcon::None, MsgButtons::Ok);
}

bool AskConfirm(const QString &text)
{
    return show(QStringLiteral("APP_ConfirmTitle"), text, MsgIcon::Question, MsgButtons::YesNo) ==
           MsgResult::Yes;
}

MsgResult AskYesNoCancel(const QString &text)
{
    const MsgResult r =
        show(QStringLiteral("APP_ConfirmTitle"), text, MsgIcon::Question, MsgButtons::YesNoCancel);
    // A presenter that answers Ok to the three-button question is treated as cancelling, so
    // callers only ever see Yes, No or Cancel.
    return r == MsgResult::Ok ? MsgResult::Cancel : r;
}

QString AskOpenFileName(const FileRequest &request)
{
    // The caller's request is copied so that only the copy has its mode forced.
    FileRequest r = request;
    r.mode = FileRequest::Mode::Open;
    return DialogPresenter().askFileName(r);
}

QString AskSaveFileName(const FileRequest &request)
{
    FileRequest r = request;
    r.mode = FileRequest::Mode::Save;
    return DialogPresenter().askFileName(r);
}

void ShowReport(const ReportRequest &request)
{
    DialogPresenter().showReport(request);
}

int ShowForm(QObject &form)
{
    return DialogPresenter().showForm(form);
}

bool OpenDocument(const QString &file)
{
    return DialogPresenter().openDocument(file);
}
