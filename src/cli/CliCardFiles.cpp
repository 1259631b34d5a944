/*
 * Runs the two card-file conversions between the device's card file and CSV, with no door station
 * and no port. Each conversion reads one file and writes the other. Each step is wrapped so that a
 * read or write error ends the command with exit 2 and a message naming the file involved.
 */
#include "cli/CliCardFiles.h"

#include "model/DeviceData.h"
#include "operations/CardCsv.h"
#include "util/Errors.h"

#include <QDir>

namespace {
// A file that cannot be read or written ends the command with exit 2 and a
// message that names the file.
template <class F> auto fileStep(const QString &fileName, F &&step) -> decltype(step())
{
    try {
        return step();
    } catch (const TAppError &e) {
        QString text = e.text();
        // The name is put in front only when the error text lacks it, so the file is never named
        // twice.
        if (!text.contains(fileName))
            text = QStringLiteral("%1: %2").arg(fileName, text);
        throw TCliFailure{CliUsageOrFile, text};
    }
}

void printWritten(QTextStream &out, qsizetype cards, const QString &fileName)
{
    out << cards << " cards written to " << QDir::toNativeSeparators(fileName) << Qt::endl;
}

TCliExit exportCsv(const TCliArgs &args, QTextStream &out)
{
    const QString &acdFile = args.Operands.at(0);
    const QString &csvFile = args.Operands.at(1);
    // The master cards stay behind: a CSV file holds user cards only.
    QString mcardAdd, mcardDel;
    const TCardList cards =
        fileStep(acdFile, [&] { return TDevice_KSV50::LoadCardList(acdFile, mcardAdd, mcardDel); });
    fileStep(csvFile, [&] { SaveCardListCsv(cards, csvFile, TWriteTarget::FileOrStream); });
    printWritten(out, cards.Count(), csvFile);
    return CliSuccess;
}

TCliExit importCsv(const TCliArgs &args, QTextStream &out)
{
    const QString &csvFile = args.Operands.at(0);
    const QString &acdFile = args.Operands.at(1);
    // The master cards come from --mcard-add and --mcard-del, and are empty when those are not
    // given.
    const TCardList cards =
        fileStep(csvFile, [&] { return LoadCardListCsv(csvFile, args.MCardAdd, args.MCardDel); });
    fileStep(acdFile, [&] {
        TDevice_KSV50::SaveCardList(cards, args.MCardAdd, args.MCardDel, acdFile,
                                    TWriteTarget::FileOrStream);
    });
    printWritten(out, cards.Count(), acdFile);
    return CliSuccess;
}
} // namespace

bool IsCardFileCommand(const QString &command)
{
    return command == QLatin1String("cards export-csv") ||
           command == QLatin1String("cards import-csv");
}

TCliExit RunCardFileCommand(const TCliArgs &args, QTextStream &out)
{
    if (args.Command == QLatin1String("cards export-csv"))
        return exportCsv(args, out);
    // Any command other than export-csv is run as import-csv, so IsCardFileCommand must be checked
    // first.
    return importCsv(args, out);
}
