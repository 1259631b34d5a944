#pragma once
#include "util/DialogSeam.h"

#include <QList>
#include <QQueue>

// Records every message and file question and answers from queues; unanswered
// questions get the cautious default (No / Cancel / no file).
class ScriptedDialogs : public IDialogPresenter {
public:
    ScriptedDialogs() { SetDialogPresenter(this); }
    ~ScriptedDialogs() override { SetDialogPresenter(nullptr); }

    MsgResult showMessage(const MsgRequest &request) override;
    QString askFileName(const FileRequest &request) override;

    QList<MsgRequest> messages;
    QList<FileRequest> fileRequests;
    QQueue<MsgResult> answers;
    QQueue<QString> fileNames;

    QStringList texts() const;
};
