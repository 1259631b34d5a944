#pragma once
// The single commands of the card dialogs, as their OK and Delete buttons
// send them: no link check, no 0xC0 and no card-number check of their own
// (each dialog checks its input before the first command). The command-line
// sequences of CardOps.h (AddDeviceCard, DeleteCards, SetMasterCards) wrap the
// same commands in their own checks.
//
// Each sends one command with the base time-out of 2000 ms and raises
// "Download failed,Please try again!" unless the device answers with success
// code "1"; an answer with another code is named as " Code:" and two hex
// digits.
#include "buslink/CmdExecutor.h"

#include <QString>

// 0xC7 holding this one card.
void SendDeviceCard(ICmdExecutor &executor, const QString &cardNo, const QString &userCode);
// 0xC3 holding this one card; the answer must be a 0xC3 reply.
void SendCardDelete(ICmdExecutor &executor, const QString &cardNo);
// 0xC5: the master card for adding.
void SendMasterCardAdd(ICmdExecutor &executor, const QString &cardNo);
// 0xC6: the master card for deleting.
void SendMasterCardDel(ICmdExecutor &executor, const QString &cardNo);
