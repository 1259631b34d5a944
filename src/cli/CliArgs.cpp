/*
 * Parses ksv50ctl's argument list into TCliArgs and throws TUsageError with a readable text at the
 * first problem. Global options are read first. Then comes a command word, joined to its
 * sub-command for "cards" and "check", which is looked up in a table that fixes its operand count
 * and whether it accepts --out. The remaining arguments are operands or options the command must
 * accept. After that loop, the operand count and each command's required options are checked.
 */
#include "cli/CliArgs.h"

#include "operations/CardRules.h"
#include "util/TextLookup.h"

#include <QSet>

namespace {
[[noreturn]] void usage(const QString &text)
{
    throw TUsageError{text};
}

// Every seconds option stays within a day, far below what a millisecond
// timer can hold.
constexpr int MaxSeconds = 86400;

// Refuses any text toInt cannot read whole, such as "5s" or "", as well as values outside
// minimum..maximum; the message names both bounds.
int number(const QString &option, const QString &value, int minimum, int maximum)
{
    bool ok = false;
    const int n = value.toInt(&ok);
    if (!ok || n < minimum || n > maximum)
        usage(QStringLiteral("%1 needs a whole number from %2 to %3, not \"%4\"")
                  .arg(option)
                  .arg(minimum)
                  .arg(maximum)
                  .arg(value));
    return n;
}

QString takeValue(const QStringList &args, int &i)
{
    // i points at the option; the value is the next argument, and i is left on the value so the
    // caller's ++i steps past both.
    if (i + 1 >= args.size())
        usage(QStringLiteral("%1 needs a value").arg(args.at(i)));
    return args.at(++i);
}

// A master card given on the command line obeys the card-number rules.
QString masterCard(const QStringList &args, int &i)
{
    const QString &option = args.at(i);
    const QString card = takeValue(args, i);
    // An empty key means the card keeps the rules; otherwise the looked-up text for the key forms
    // the message.
    const QString key = CardNoErrorKey(card);
    if (!key.isEmpty())
        usage(QStringLiteral("%1: %2 (\"%3\")").arg(option, LookupText(key), card));
    return card;
}

struct CommandShape {
    const char *name;
    int minOperands;
    int maxOperands; // -1: any number
    bool out;        // accepts --out
};

// Each command's operand range and whether it takes --out; for example "cards delete" needs at
// least one operand and has no upper limit.
const CommandShape shapes[] = {
    {"status", 0, 0, false},
    {"upload", 0, 0, true},
    {"download", 1, 1, false},
    {"cards info", 0, 0, false},
    {"cards backup", 1, 1, false},
    {"cards restore", 1, 1, false},
    {"cards add", 2, 2, false},
    {"cards delete", 1, -1, false},
    {"cards clear", 0, 0, false},
    {"cards master", 2, 2, false},
    {"check online", 2, 2, true},
    {"check diagnose", 2, 2, true},
    {"trace", 0, 0, true},
    {"report", 1, 1, false},
    {"cards export-csv", 2, 2, false},
    {"cards import-csv", 2, 2, false},
};

// The commands that wipe the device's cards and save them first.
bool takesBackup(const QString &command)
{
    return command == QLatin1String("cards restore") || command == QLatin1String("cards clear");
}

const CommandShape *findShape(const QString &command)
{
    for (const CommandShape &shape : shapes) {
        // Matches only the full command, sub-command included.
        if (command == QLatin1String(shape.name))
            return &shape;
    }
    return nullptr;
}
// Takes the option at args[i] (and its value) when the command accepts it.
bool takeCommandOption(const QStringList &args, int &i, const CommandShape &shape, TCliArgs &result)
{
    // An option this command does not accept returns false, so the caller reports it as not taken
    // by the command.
    const QString &arg = args.at(i);
    const QString &command = result.Command;
    if (arg == QLatin1String("--out") && shape.out) {
        result.OutFile = takeValue(args, i);
    } else if (arg == QLatin1String("--only") && command == QLatin1String("download")) {
        static const QSet<QString> parts{"params", "adv", "tags", "rooms"};
        // Empty pieces are skipped, so "params,,tags" gives two parts, while "," gives none and is
        // refused.
        result.Only = takeValue(args, i).split(u',', Qt::SkipEmptyParts);
        if (result.Only.isEmpty())
            usage(QStringLiteral("--only needs at least one of params,adv,tags,rooms"));
        for (const QString &part : std::as_const(result.Only)) {
            if (!parts.contains(part))
                usage(QStringLiteral("--only: unknown part \"%1\" (params, adv, tags, rooms)")
                          .arg(part));
        }
    } else if (arg == QLatin1String("--pdf") && (command.startsWith(QLatin1String("check ")) ||
                                                 command == QLatin1String("report"))) {
        result.PdfFile = takeValue(args, i);
        if (result.PdfFile.isEmpty())
            usage(QStringLiteral("--pdf needs a file name"));
    } else if (arg == QLatin1String("--seconds") && command == QLatin1String("trace")) {
        // At least one second; Seconds keeps its default -1 only when --seconds is absent, which
        // the trace check below refuses.
        result.Seconds = number(arg, takeValue(args, i), 1, MaxSeconds);
    } else if (arg == QLatin1String("--no-backup") && takesBackup(command)) {
        result.NoBackup = true;
    } else if (arg == QLatin1String("--backup-dir") && takesBackup(command)) {
        result.BackupDir = takeValue(args, i);
        if (result.BackupDir.isEmpty())
            usage(QStringLiteral("--backup-dir needs a folder name"));
    } else if (arg == QLatin1String("--mcard-add") &&
               command == QLatin1String("cards import-csv")) {
        result.MCardAdd = masterCard(args, i);
    } else if (arg == QLatin1String("--mcard-del") &&
               command == QLatin1String("cards import-csv")) {
        result.MCardDel = masterCard(args, i);
    } else {
        return false;
    }
    return true;
}
} // namespace

TCliArgs ParseCliArgs(const QStringList &args)
{
    TCliArgs result;
    int i = 0;
    // Global options come before the command.
    for (; i < args.size() && args.at(i).startsWith(QLatin1String("--")); ++i) {
        const QString &option = args.at(i);
        if (option == QLatin1String("--port")) {
            result.Port = takeValue(args, i);
            if (result.Port.isEmpty())
                usage(QStringLiteral("--port needs a port name, not an empty text"));
        } else if (option == QLatin1String("--wait")) {
            // Unlike --seconds, 0 is allowed here.
            result.WaitSeconds = number(option, takeValue(args, i), 0, MaxSeconds);
        } else if (option == QLatin1String("--quiet")) {
            result.Quiet = true;
        } else {
            usage(QStringLiteral("unknown option %1").arg(option));
        }
    }
    if (i >= args.size())
        usage(QStringLiteral("no command given"));

    QString command = args.at(i++);
    // Only these two words take a sub-command; a missing one is reported before the table lookup.
    if (command == QLatin1String("cards") || command == QLatin1String("check")) {
        if (i >= args.size())
            usage(QStringLiteral("\"%1\" needs a sub-command").arg(command));
        // For example "cards" followed by "add" becomes "cards add", the form the table uses.
        command += u' ' + args.at(i++);
    }
    const CommandShape *shape = findShape(command);
    if (!shape)
        usage(QStringLiteral("unknown command \"%1\"").arg(command));
    result.Command = command;

    for (; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        // Any argument that does not start with "--" is an operand, "-5" included; option values
        // were already consumed by takeCommandOption.
        if (!arg.startsWith(QLatin1String("--")))
            result.Operands << arg;
        else if (!takeCommandOption(args, i, *shape, result))
            usage(QStringLiteral("\"%1\" does not take the option %2").arg(command, arg));
    }
    const int n = int(result.Operands.size());
    // A maxOperands of -1 skips the upper bound.
    if (n < shape->minOperands || (shape->maxOperands >= 0 && n > shape->maxOperands))
        usage(QStringLiteral("wrong number of arguments for \"%1\"").arg(command));
    if (command == QLatin1String("upload") && result.OutFile.isEmpty())
        usage(QStringLiteral("upload needs --out FILE.ddx"));
    if (command == QLatin1String("report") && result.PdfFile.isEmpty())
        usage(QStringLiteral("report needs --pdf OUT.pdf"));
    if (command == QLatin1String("trace") && result.Seconds < 0)
        usage(QStringLiteral("trace needs --seconds N"));
    // This is checked only after all options were read, so the order of the two on the line does
    // not matter.
    if (result.NoBackup && !result.BackupDir.isEmpty())
        usage(QStringLiteral("--no-backup and --backup-dir contradict each other"));
    // The count check above ensures exactly two operands here, so at(0) and at(1) exist.
    if (command.startsWith(QLatin1String("check "))) {
        // Addresses run from 1 to 32.
        number(QStringLiteral("START"), result.Operands.at(0), 1, 32);
        // The results are discarded: this only validates, and runCheck converts the operands
        // again.
        number(QStringLiteral("END"), result.Operands.at(1), 1, 32);
    }
    return result;
}
