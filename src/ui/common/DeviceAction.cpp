/*
 * Runs device work one action at a time: RunDeviceAction refuses while an operation scope is open,
 * checks the link as asked, and runs the action inside a TOperationScope with a TPaintingExecutor.
 * Errors and info texts are shown only after that scope ends, and Idle is emitted once no
 * operation remains. TPaintingExecutor runs each command on a worker thread while a local event
 * loop keeps the window painting.
 */
#include "ui/common/DeviceAction.h"

#include "protocol/DeviceCmd.h"

#include "i18n/StringTable.h"
#include "ui/common/OperationGuard.h"
#include "util/DialogSeam.h"
#include "util/Errors.h"
#include "util/UserAction.h"

#include <QEventLoop>

#include <exception>
#include <thread>

TDeviceActionEvents &TDeviceActionEvents::Instance()
{
    // A function-local static, built on first use and shared by every caller.
    static TDeviceActionEvents events;
    return events;
}

bool RunDeviceAction(IDeviceLink *link, TLinkCheck check, const TDeviceAction &action)
{
    // A nested call returns false without showing anything.
    if (TOperationScope::Busy())
        return false;
    const bool linked = link && link->DeviceLinked();
    ICmdExecutor *executor = link ? link->CmdExecutor() : nullptr;
    // Even TLinkCheck::None needs an executor; only Report shows an error, and any other value
    // fails silently.
    if ((check != TLinkCheck::None && !linked) || !executor) {
        if (check == TLinkCheck::Report)
            RunUserAction([] { throw KeyedError(QStringLiteral("APP_DeviceOnlineError")); });
        return false;
    }

    std::exception_ptr failure;
    QString info;
    {
        TOperationScope operation;
        TPaintingExecutor painting(*executor);
        try {
            // A non-empty returned text is shown in an info box after the scope.
            info = action(painting);
        } catch (...) {
            // Kept until the scope has ended: no box under the wait cursor.
            failure = std::current_exception();
        }
    }
    const bool done = RunUserAction([&] {
        if (failure)
            std::rethrow_exception(failure);
        if (!info.isEmpty())
            ShowInfo(info);
    });
    // Emitted only when no other operation scope remains open.
    if (!TOperationScope::Busy())
        emit TDeviceActionEvents::Instance().Idle();
    return done;
}

TCmdExecuteResult TPaintingExecutor::ExecuteCmd(TBaseDeviceCmd &cmd)
{
    TInputDiscarder discarder;
    QEventLoop loop;
    TCmdExecuteResult result;
    std::exception_ptr failure;
    // The worker uses the caller's locals by reference; join below waits before any of them end.
    std::thread worker([&] {
        try {
            result = m_inner.ExecuteCmd(cmd);
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued: reaches the loop even when it has not started yet.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    // A command's failure is rethrown on the calling thread.
    if (failure)
        std::rethrow_exception(failure);
    return result;
}
