#pragma once
#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class QPagedPaintDevice;

// Every modal interaction of the program goes through one presenter. The window
// program installs one that shows real dialogs; tests install a scripted one.
enum class MsgIcon { None, Error, Question };
enum class MsgButtons { Ok, YesNo, YesNoCancel };
enum class MsgResult { Ok, Yes, No, Cancel };

struct MsgRequest {
    QString caption;
    QString text;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    // The text is shown as plain text the user can select and copy, e.g. a
    // command to paste into a terminal.
    bool selectable = false;
};

struct FileRequest {
    enum class Mode { Open, Save };
    Mode mode = Mode::Open;
    QString caption;
    QString directory;
    QString filter;        // "Device file (*.ddx)"
    QString defaultSuffix; // "ddx"
};

// A printed report shown in a preview, from which the user prints, zooms or
// saves it as a PDF file.
struct ReportRequest {
    QString title;
    // Sets the page size and margins of a printer or PDF writer.
    std::function<void(QPagedPaintDevice &)> setup;
    // Paints every page on a device that setup has prepared; returns the
    // number of pages. Throws TextError when painting cannot start.
    std::function<int(QPagedPaintDevice &)> paint;
};

class IDialogPresenter {
public:
    virtual ~IDialogPresenter() = default;
    virtual MsgResult showMessage(const MsgRequest &request) = 0;
    // Empty when the user cancelled.
    virtual QString askFileName(const FileRequest &request) = 0;
    // Shows the preview until the user closes it. Without a screen (the
    // default presenter) nothing is shown.
    virtual void showReport(const ReportRequest &request) { (void)request; }
    // Shows one of the program's own dialogs modally and returns its result
    // (QDialog::Accepted or Rejected). The form is a QDialog; tests answer it
    // by working its controls. The default presenter shows nothing and
    // returns Rejected.
    virtual int showForm(QObject &form)
    {
        (void)form;
        return 0;
    }
    // Asks the desktop to open a document with the program the user chose
    // for its kind; false when no such program could be started. The default
    // presenter opens nothing.
    virtual bool openDocument(const QString &file)
    {
        (void)file;
        return false;
    }
};

// The presenter is not owned; nullptr restores the default (answers nothing:
// OK / No / Cancel / no file), which keeps command-line tools quiet.
void SetDialogPresenter(IDialogPresenter *presenter);
IDialogPresenter &DialogPresenter();

// The five message routines. Captions are read from the string table each time.
[[noreturn]] void ShowErrorAbort(const QString &text);
void ShowError(const QString &text);
void ShowInfo(const QString &text);
bool AskConfirm(const QString &text);
MsgResult AskYesNoCancel(const QString &text);

QString AskOpenFileName(const FileRequest &request);
void ShowReport(const ReportRequest &request);
// Shows one of the program's own dialogs modally (see showForm).
int ShowForm(QObject &form);
// Opens a document with the desktop's viewer (see openDocument).
bool OpenDocument(const QString &file);
QString AskSaveFileName(const FileRequest &request);
