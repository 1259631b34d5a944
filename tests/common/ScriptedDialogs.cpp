/*
 * Each call records the request, then answers from a queue the test filled. A message with only an
 * Ok button always gives Ok without using a queued answer, and an empty queue gives No, Cancel, an
 * empty file name or 0.
 */
#include "common/ScriptedDialogs.h"

#include <QObject>

MsgResult ScriptedDialogs::showMessage(const MsgRequest &request)
{
    messages.append(request);
    if (onMessage)
        onMessage(request);
    if (request.buttons == MsgButtons::Ok)
        return MsgResult::Ok;
    if (!answers.isEmpty())
        return answers.dequeue();
    return request.buttons == MsgButtons::YesNo ? MsgResult::No : MsgResult::Cancel;
}

QString ScriptedDialogs::askFileName(const FileRequest &request)
{
    fileRequests.append(request);
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

int ScriptedDialogs::showForm(QObject &form)
{
    shownForms << form.objectName();
    return forms.isEmpty() ? 0 : forms.dequeue()(form);
}

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const MsgRequest &m : messages)
        out << m.text;
    return out;
}
