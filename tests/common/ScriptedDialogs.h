#pragma once
#include "util/DialogSeam.h"

#include <QList>
#include <QQueue>

#include <functional>

// Records every message and file question and answers from queues; unanswered
// questions get the cautious default (No / Cancel / no file).
class ScriptedDialogs : public IDialogPresenter {
public:
    ScriptedDialogs() { SetDialogPresenter(this); }
    ~ScriptedDialogs() override { SetDialogPresenter(nullptr); }

    MsgResult showMessage(const MsgRequest &request) override;
    QString askFileName(const FileRequest &request) override;
    void showReport(const ReportRequest &request) override { reports.append(request); }
    // Runs the next script of `forms` on the dialog (it works the controls,
    // e.g. clicks OK) and returns what the script returns; without a script
    // the dialog is cancelled. The object name of every form is recorded.
    int showForm(QObject &form) override;
    // Records the document and answers openDocumentResult.
    bool openDocument(const QString &file) override
    {
        openedDocuments << file;
        return openDocumentResult;
    }

    QList<MsgRequest> messages;
    QList<FileRequest> fileRequests;
    QQueue<MsgResult> answers;
    QQueue<QString> fileNames;
    // Every report preview asked for; a test can paint it (e.g. to a PDF).
    QList<ReportRequest> reports;
    QQueue<std::function<int(QObject &)>> forms;
    QStringList shownForms;
    QStringList openedDocuments;
    bool openDocumentResult = true;
    // Called with each message as it is shown (e.g. to record the state the
    // window is in at that moment).
    std::function<void(const MsgRequest &)> onMessage;

    QStringList texts() const;
};
