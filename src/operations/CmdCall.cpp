/*
 * Sends a command without wanting a reply, formats a success code for messages, and turns a
 * download success code into an error unless it is '1'.
 */
#include "operations/CmdCall.h"

#include "util/Errors.h"

bool ExecuteAcknowledged(ICmdExecutor &executor, TBaseDeviceCmd &cmd)
{
    // Cleared before DoPacking, mirroring ExecuteForReply, which sets it before packing.
    cmd.WantReturnData = false;
    cmd.DoPacking();
    return executor.ExecuteCmd(cmd).ExecuteSucc;
}

QString SuccCodeSuffix(char code)
{
    // The quint8 cast stops a negative char from sign-extending: char -1 gives " Code:FF", '1'
    // gives " Code:31".
    const QString hex = QStringLiteral("%1").arg(uint(quint8(code)), 2, 16, QLatin1Char('0'));
    return QStringLiteral(" Code:") + hex.toUpper();
}

void RequireDownloadSucc(const std::optional<char> &code)
{
    // Without a reply the error carries no code suffix.
    if (!code)
        throw KeyedError(QStringLiteral("APP_DownloadFail"));
    if (*code != '1')
        throw KeyedError(QStringLiteral("APP_DownloadFail"), SuccCodeSuffix(*code));
}
