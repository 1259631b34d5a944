/*
 * Turns the online check, diagnosis and trace tables into tab-separated text and writes it out.
 * Each export starts with a caption line built from looked-up text keys, followed by one line per
 * row with the fields in the same column order. WriteTextLines encodes every line in the device
 * code page, ends each with CR LF and writes the whole file in one atomic step.
 */
#include "operations/TextExport.h"

#include "util/CodePage.h"
#include "util/Errors.h"
#include "util/SafeFile.h"
#include "util/TextLookup.h"

#include <QLocale>

namespace {
// Keys are plain ASCII literals and go through Latin-1. Captions are joined by TAB like the data
// lines.
QString captions(std::initializer_list<const char *> keys)
{
    QStringList parts;
    for (const char *key : keys)
        parts << LookupText(QString::fromLatin1(key));
    return parts.join(u'\t');
}
} // namespace

QString OnlineStatusText(int onlineState)
{
    switch (onlineState) {
    case TDebugRow::Online:
        return LookupText(QStringLiteral("APP_Online"));
    case TDebugRow::Offline:
        return LookupText(QStringLiteral("APP_Offline"));
    // Error and any unknown state value both show as a read error.
    default:
        return LookupText(QStringLiteral("APP_ReadError"));
    }
}

QString VoltageText(const std::optional<double> &volts)
{
    // Up to 15 significant digits without trailing zeros, so 12.5 gives "12.5" and 12.0 gives
    // "12". An unset voltage gives an empty field, so the columns stay aligned.
    return volts ? QString::number(*volts, 'g', 15) : QString();
}

QString TraceTimeText(const QTime &time)
{
    // The long format of some locales names the time zone, which a time of day
    // does not have.
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    // Removes each 't' (the time-zone letter) and collapses the double space this leaves. For
    // example, "HH:mm:ss t" becomes "HH:mm:ss ", and trimmed() then drops the trailing space.
    format.remove(QLatin1Char('t')).replace(QStringLiteral("  "), QStringLiteral(" "));
    return time.toString(format.trimmed());
}

QStringList OnlineCheckExportLines(const QList<TDebugRow> &rows)
{
    QStringList lines;
    lines << captions({"Field_Query_DebugAddress", "Field_Query_DebugRoomNo",
                       "Field_Query_DebugName", "Field_Query_DebugOnline"});
    for (const TDebugRow &row : rows) {
        // Field order matches the four captions above.
        lines << QStringList{row.Address, row.RoomNo, row.Name, OnlineStatusText(row.OnlineState)}
                     .join(u'\t');
    }
    return lines;
}

QStringList DiagnoseExportLines(const QList<TDebugRow> &rows)
{
    QStringList lines;
    lines << captions({"Field_Query_DebugAddress", "Field_Query_DebugRoomNo",
                       "Field_Query_DebugName", "Field_Query_DebugWorkVoltage",
                       "Field_Query_DebugStandbyVoltage", "Field_Query_DebugOnline"});
    for (const TDebugRow &row : rows) {
        lines << QStringList{row.Address,
                             row.RoomNo,
                             row.Name,
                             VoltageText(row.WorkVoltage),
                             VoltageText(row.StandbyVoltage),
                             OnlineStatusText(row.OnlineState)}
                     .join(u'\t');
    }
    return lines;
}

QStringList TraceExportLines(const QList<TTraceRow> &rows)
{
    QStringList lines;
    lines << captions({"Field_Query_TraceNo", "Field_Query_TraceTraceTime",
                       "Field_Query_TraceTransSucc", "Field_Query_TraceSrcAddr",
                       "Field_Query_TraceDestAddr", "Field_Query_TraceTransCode",
                       "Field_Query_TraceTransData"});
    for (const TTraceRow &row : rows) {
        // The trace number is written as a plain decimal and the time in the regional long format
        // without a zone.
        lines << QStringList{QString::number(row.No),
                             TraceTimeText(row.TraceTime),
                             row.TransSucc,
                             row.SrcAddr,
                             row.DestAddr,
                             row.TransCode,
                             row.TransData}
                     .join(u'\t');
    }
    return lines;
}

void WriteTextLines(const QString &fileName, const QStringList &lines, TWriteTarget target)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        try {
            bytes += EncodeCodePage(lines.at(i));
        } catch (const CodePageError &e) {
            throw TextError(
                FileErrorText(fileName, QStringLiteral("line %1: %2").arg(i + 1).arg(e.text())));
        }
        // Every line ends with CR LF, the last one included.
        bytes += "\r\n";
    }
    WriteFileAtomically(fileName, bytes, target);
}
