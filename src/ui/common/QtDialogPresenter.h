#pragma once
#include "util/DialogSeam.h"

// Shows the program's messages and file questions with real Qt dialogs, owned
// by the active window (or the main window when none is active).
class QtDialogPresenter : public IDialogPresenter {
public:
    MsgResult showMessage(const MsgRequest &request) override;
    QString askFileName(const FileRequest &request) override;
    // A print preview with the usual tools and a "Save PDF" button.
    void showReport(const ReportRequest &request) override;
    // exec() of the QDialog.
    int showForm(QObject &form) override;
    // QDesktopServices::openUrl of the file.
    bool openDocument(const QString &file) override;
};
