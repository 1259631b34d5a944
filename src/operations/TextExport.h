#pragma once
#include "util/SafeFile.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

// Text exports of the Debug and Trace pages: one line of column captions in
// the current language, then one line per row, fields separated by TAB, each
// line ended by CR LF, written as 8-bit text in the current code page of
// device texts (util/CodePage.h).

// One row of the online check or diagnosis result.
struct TDebugRow {
    enum Status { Online = 0, Offline = 1, Error = 2 };
    QString Address; // "01".."32"
    QString RoomNo;
    QString Name;
    QString FDDip;
    std::optional<double> WorkVoltage; // set by a diagnosis of an online monitor
    std::optional<double> StandbyVoltage;
    int OnlineState = Error;
};

// One row of the trace table.
struct TTraceRow {
    int No = 0;
    QTime TraceTime;
    QString TransSucc; // "Success" or "Test" in the language of the moment it was taken
    QString SrcAddr;
    QString DestAddr;
    QString TransCode;
    QString TransData;
};

// "Online", "Offline" or "Error" in the current language.
QString OnlineStatusText(int onlineState);
// A voltage as the table shows it: general floating-point form, empty when unset.
QString VoltageText(const std::optional<double> &volts);
// A trace time in the regional long time format.
QString TraceTimeText(const QTime &time);

QStringList OnlineCheckExportLines(const QList<TDebugRow> &rows);
QStringList DiagnoseExportLines(const QList<TDebugRow> &rows);
QStringList TraceExportLines(const QList<TTraceRow> &rows);

// Replaces the file with the lines. Throws TextError naming the file and the
// system's reason when it cannot be written, or the line and the character
// when the code page cannot carry one; the previous file then stays.
// target says whether an output stream may be named (ksv50ctl's --out).
void WriteTextLines(const QString &fileName, const QStringList &lines,
                    TWriteTarget target = TWriteTarget::FileOnly);
