/*
 * Sends each card-dialog command once through the executor and passes its success code to
 * RequireDownloadSucc. Only the delete expects its own reply type; the other three accept the
 * generic reply.
 */
#include "operations/CardDialogOps.h"

#include "operations/CmdCall.h"
#include "protocol/CardCmds.h"

void SendDeviceCard(ICmdExecutor &executor, const QString &cardNo, const QString &userCode)
{
    TDeviceCmd_C7_S cmd;
    cmd.AddCard(cardNo, userCode);
    RequireDownloadSucc(ExecuteForSuccCode<TDeviceCmd_Ret>(executor, cmd));
}

void SendCardDelete(ICmdExecutor &executor, const QString &cardNo)
{
    TDeviceCmd_C3_S cmd;
    cmd.AddCard(cardNo);
    RequireDownloadSucc(ExecuteForSuccCode<TDeviceCmd_C3_R>(executor, cmd));
}

void SendMasterCardAdd(ICmdExecutor &executor, const QString &cardNo)
{
    TDeviceCmd_C5_S cmd;
    cmd.MCard_Add = cardNo;
    RequireDownloadSucc(ExecuteForSuccCode<TDeviceCmd_Ret>(executor, cmd));
}

void SendMasterCardDel(ICmdExecutor &executor, const QString &cardNo)
{
    TDeviceCmd_C6_S cmd;
    cmd.MCard_Del = cardNo;
    RequireDownloadSucc(ExecuteForSuccCode<TDeviceCmd_Ret>(executor, cmd));
}
