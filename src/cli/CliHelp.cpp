/*
 * Builds the command-line help texts from one static table that gives each command a synopsis, a
 * one-line summary, a detail paragraph and its options. The general overview, a group's listing
 * and one command's page all lay out their two-column lines through overviewLine, so that heads
 * and explanations line up at the same column. CliHelpRequest scans the arguments, skipping global
 * options and their values, and picks which of these texts the command line asks for, if any.
 * Every help text ends with the exit status line.
 */
#include "cli/CliHelp.h"

#include "cli/CliArgs.h"

#include <algorithm>
#include <span>

#ifndef KSV_VERSION
#error "KSV_VERSION must name the version the program is built as"
#endif

namespace {
// One row of a command's option list: the option as it is typed, and its explanation, whose
// embedded newlines become indented continuation lines.
struct OptionHelp {
    const char *option;
    const char *text;
};

// One entry of the command table. The name is matched literally against the command words joined
// by one space, and an empty synopsis adds nothing after the name.
struct CommandHelp {
    const char *name;     // "cards restore"
    const char *synopsis; // what follows the name
    const char *summary;  // one line of the overview
    const char *details;  // the paragraph of the command's own help
    std::span<const OptionHelp> options;
};

// Each option table is referenced by its command entry below through std::span; a command written
// with {} gets an empty span, so its page lists only --help.
constexpr OptionHelp kUploadOptions[] = {
    {"--out FILE.ddx", "the device file to write (required)"},
};
constexpr OptionHelp kDownloadOptions[] = {
    {"--only LIST", "only these parts, separated by commas: params (the Parameter page), adv\n"
                    "(the Advance page), tags (the installer tags), rooms (the room table:\n"
                    "name list and call table); all four without it"},
};
constexpr OptionHelp kBackupOptions[] = {
    {"--no-backup", "wipe without saving the present cards first"},
    {"--backup-dir DIR", "save the safety backup in DIR instead of the\nprogram's backup folder"},
};
constexpr OptionHelp kCheckOptions[] = {
    {"--out FILE.TXT", "also export the result as a text file"},
    {"--pdf FILE.pdf", "also write the printed report as a PDF file"},
};
constexpr OptionHelp kTraceOptions[] = {
    {"--seconds N", "how long to record, 1 to 86400 (required)"},
    {"--out FILE.TXT", "also export the recording as a text file"},
};
constexpr OptionHelp kImportCsvOptions[] = {
    {"--mcard-add CARDNO", "the master card for adding written into the card file"},
    {"--mcard-del CARDNO", "the master card for deleting written into the card file"},
};
constexpr OptionHelp kReportOptions[] = {
    {"--pdf OUT.pdf", "the PDF file to write (required)"},
};

// The order of this table is the order in which commands appear in the overview and in the group
// listings.
constexpr CommandHelp kCommands[] = {
    {"status",
     "",
     "port, link and model of the door station",
     "Opens the port, waits for a door station and prints whether the port is open\n"
     "(with the system's reason when not), whether a door station answers and its\n"
     "model text. Exit status 0 only when a KSV50 is linked.",
     {}},
    {"upload", "--out FILE.ddx", "read everything and save a device file",
     "Reads what the Upload button reads (identity, voltages, parameters, installer\n"
     "tags, card summary, name list and call table) and saves it as a device file.",
     kUploadOptions},
    {"download", "FILE.ddx [--only params,adv,tags,rooms]", "write a device file's settings",
     "Writes the settings of a device file to the door station. The whole file is\n"
     "checked first; a value out of range refuses it before anything is sent.",
     kDownloadOptions},
    {"cards info",
     "",
     "access support, card count, master cards",
     "Prints whether the door station supports access control, how many user cards\n"
     "it holds and its two master cards.",
     {}},
    {"cards backup",
     "FILE.acd",
     "read all cards into a card file",
     "Reads every user card and both master cards and saves them as a card file.",
     {}},
    {"cards restore", "FILE.acd [--no-backup | --backup-dir DIR]",
     "replace the device's cards by a card file",
     "Replaces the door station's cards by those of a card file. The whole file is\n"
     "checked first. Unless --no-backup is given, the present cards are saved first\n"
     "to a safety backup KSV50-<serial>-<date>-<time>.acd; when that fails, nothing\n"
     "is wiped. Its name is printed; restoring it puts the old cards back.",
     kBackupOptions},
    {"cards add",
     "CARDNO USERCODE",
     "add one card",
     "Adds one user card: CARDNO has 8 digits (00000000 to 16777214), USERCODE is the\n"
     "flat's user code (00 to 32).",
     {}},
    {"cards delete",
     "CARDNO...",
     "delete cards",
     "Deletes the named user cards (8 digits each) from the door station.",
     {}},
    {"cards clear", "[--no-backup | --backup-dir DIR]", "delete all user cards",
     "Deletes every user card of the door station, after saving them to a safety\n"
     "backup as cards restore does.",
     kBackupOptions},
    {"cards master",
     "ADDCARD DELCARD",
     "set both master cards",
     "Sets the master card for adding cards and the one for deleting cards\n"
     "(8 digits each; neither may be a user card).",
     {}},
    {"cards export-csv",
     "FILE.acd OUT.csv",
     "a card file's user cards as CSV",
     "Writes the user cards of a card file as CSV (UTF-8, header UserCode,CardNo,Owner).\n"
     "Master cards are not part of it. It needs no door station.",
     {}},
    {"cards import-csv", "IN.csv OUT.acd [--mcard-add CARDNO] [--mcard-del CARDNO]",
     "a card file from CSV (needs no door station)",
     "Makes a card file from a CSV file: a header UserCode,CardNo,Owner (any order,\n"
     "Owner optional, \",\" or \";\"), one card per line. Every line is checked by the\n"
     "card rules; a file with any bad line is refused as a whole, with every bad line\n"
     "listed. The master cards are empty unless given.",
     kImportCsvOptions},
    {"check online", "START END [--out FILE.TXT] [--pdf FILE.pdf]",
     "which monitors answer (and the printed report)",
     "Asks the indoor monitors of the flat addresses START to END (1 to 32) whether\n"
     "they answer and prints one line per address.",
     kCheckOptions},
    {"check diagnose", "START END [--out FILE.TXT] [--pdf FILE.pdf]",
     "the same with their voltages",
     "As check online, and reads each answering monitor's working and standby\n"
     "voltage.",
     kCheckOptions},
    {"trace", "--seconds N [--out FILE.TXT]", "record the bus traffic for N seconds",
     "Records the bus traffic the door station observes for N seconds and prints\n"
     "one line per record. Ctrl-C ends the recording early; it is still stopped\n"
     "and written.",
     kTraceOptions},
    {"report", "FILE.ddx --pdf OUT.pdf",
     "the configuration sheet of a device file\n(needs no door station)",
     "Writes the configuration sheet of a device file (what File > Print\n"
     "Configuration... previews) as a PDF file. It needs no door station.",
     kReportOptions},
};

// The groups whose commands are two words.
constexpr const char *kGroups[] = {"cards", "check"};

// The column at which summaries start. A head of 41 characters or more, counting the two leading
// spaces, gets a line of its own. For example, "  status" is 8 characters and is padded with 33
// spaces, while "  cards restore FILE.acd [--no-backup | --backup-dir DIR]" is longer, so its
// summary starts on the next line after 41 spaces.
constexpr int kSummaryColumn = 41;

const char kExitStatus[] =
    "exit status: 0 success, 1 the device operation failed, 2 usage or file error\n";

// Reads the table's C strings as Latin-1, one character per byte.
QString latin(const char *text)
{
    return QString::fromLatin1(text);
}

// "  name synopsis" padded to the summary column, or on a line of its own
// when it is too long; continuation lines of the summary are indented.
QString overviewLine(const QString &head, const char *summary)
{
    // When the head fits, it is padded to exactly the column; otherwise the newline plus the
    // indent puts the summary at the same column on the next line.
    QString line = QStringLiteral("  ") + head;
    const QString indent(kSummaryColumn, u' ');
    if (line.size() < kSummaryColumn)
        line += QString(kSummaryColumn - line.size(), u' ');
    else
        line += u'\n' + indent;
    // Each newline in the summary is followed by the 41-space indent, so every continuation line
    // of a two-line explanation, such as that of --port, starts under the first one.
    line += latin(summary).replace(u'\n', u'\n' + indent);
    return line + u'\n';
}

// This is a linear search. The returned pointer points into the static table and stays valid for
// the whole run. A bare group word such as "cards" has no entry and yields nullptr.
const CommandHelp *findCommand(const QString &name)
{
    for (const CommandHelp &command : kCommands) {
        if (name == latin(command.name))
            return &command;
    }
    return nullptr;
}

// This is true only for the two-word groups. It decides whether the next argument belongs to the
// command's name.
bool isGroup(const QString &word)
{
    for (const char *group : kGroups) {
        if (word == latin(group))
            return true;
    }
    return false;
}

// The page consists of the usage line with the name and synopsis, the details paragraph, and then
// the command's options. --help always comes last among them.
QString commandHelp(const CommandHelp &command)
{
    QString text = QStringLiteral("usage: ksv50ctl [--port PORT] [--wait SECONDS] [--quiet] %1")
                       .arg(latin(command.name));
    if (*command.synopsis)
        text += u' ' + latin(command.synopsis);
    text += QStringLiteral("\n\n") + latin(command.details) + QStringLiteral("\n\noptions:\n");
    for (const OptionHelp &option : command.options)
        text += overviewLine(latin(option.option), option.text);
    text += overviewLine(QStringLiteral("--help"), "this text");
    text += QStringLiteral("\nglobal options: see ksv50ctl --help\n");
    return text + latin(kExitStatus);
}

// Only the group's commands are listed, each with the group word removed from its head.
QString groupHelp(const QString &group)
{
    QString text =
        QStringLiteral("usage: ksv50ctl [--port PORT] [--wait SECONDS] [--quiet] %1 COMMAND "
                       "[ARGS...]\n\ncommands:\n")
            .arg(group);
    const QString prefix = group + u' ';
    for (const CommandHelp &command : kCommands) {
        const QString name = latin(command.name);
        if (!name.startsWith(prefix))
            continue;
        // This drops the group word and its space, for example "cards " (6 characters), so "cards
        // restore" is listed as "restore FILE.acd ...".
        QString head = name.mid(prefix.size());
        if (*command.synopsis)
            head += u' ' + latin(command.synopsis);
        text += overviewLine(head, command.summary);
    }
    text +=
        QStringLiteral("\n\"ksv50ctl %1 COMMAND --help\" describes one of them.\n\n").arg(group);
    return text + latin(kExitStatus);
}

// Both spellings count. CliHelpRequest accepts them anywhere after the command word.
bool isHelp(const QString &arg)
{
    return arg == QLatin1String("--help") || arg == QLatin1String("-h");
}
} // namespace

QString CliUsageText()
{
    QString text = QStringLiteral(
        "usage: ksv50ctl [--port PORT] [--wait SECONDS] [--quiet] COMMAND [ARGS...]\n"
        "       ksv50ctl [COMMAND] --help\n"
        "       ksv50ctl --version\n"
        "\n"
        "global options:\n");
    // The global options use the same two-column layout as the command list that follows.
    text += overviewLine(QStringLiteral("--port PORT"),
                         "the serial port (/dev/ttyUSB0, COM1 = /dev/ttyS0);\n"
                         "default: the port of the window program's Config.xml");
    text += overviewLine(QStringLiteral("--wait SECONDS"),
                         "how long to wait for a linked KSV50, 0 to 86400 (5)");
    text += overviewLine(QStringLiteral("--quiet"), "no progress on standard error");
    text += QStringLiteral("\ncommands:\n");
    for (const CommandHelp &command : kCommands) {
        QString head = latin(command.name);
        if (*command.synopsis)
            head += u' ' + latin(command.synopsis);
        text += overviewLine(head, command.summary);
    }
    text += QStringLiteral(
        "\n"
        "cards restore and cards clear first save the device's cards to a safety backup\n"
        "KSV50-<serial>-<date>-<time>.acd in the window program's backup folder (or DIR),\n"
        "which keeps the newest 20 per door station, and print its name; when the backup\n"
        "fails, nothing is wiped.\n"
        "\n");
    return text + latin(kExitStatus);
}

QString CliVersionText()
{
    // The preprocessor pastes KSV_VERSION in as a string literal; the #error above stops the build
    // when it is not defined.
    return QStringLiteral("ksv50ctl %1\n").arg(QStringLiteral(KSV_VERSION));
}

std::optional<QString> CliHelpRequest(const QStringList &args)
{
    int i = 0;
    // Global options come before the command; two of them take a value.
    for (; i < args.size() && args.at(i).startsWith(u'-'); ++i) {
        const QString &arg = args.at(i);
        if (isHelp(arg))
            return CliUsageText();
        if (arg == QLatin1String("--version"))
            return CliVersionText();
        // The value is skipped so that the scan goes on past it. Without this, "--port COM1
        // --quiet ..." would stop at "COM1" and treat it as the command.
        if (arg == QLatin1String("--port") || arg == QLatin1String("--wait"))
            ++i;
    }
    // When there is no command word, for example when only "--quiet" is given, nothing is asked
    // for. The same holds when no -h or --help follows the command. Because --version is checked
    // only before the command, "status --version" is not a version request here.
    if (i >= args.size() || !std::any_of(args.begin() + i, args.end(), isHelp))
        return std::nullopt;
    QString name = args.at(i++);
    if (isGroup(name)) {
        // A group followed by nothing or by an option, as in "cards --help", gives the group
        // listing. Otherwise the next word completes the name, so "cards foo --help" looks up
        // "cards foo" and throws.
        if (i >= args.size() || args.at(i).startsWith(u'-'))
            return groupHelp(name);
        name += u' ' + args.at(i);
    }
    const CommandHelp *command = findCommand(name);
    if (!command)
        throw TUsageError{QStringLiteral("unknown command \"%1\"").arg(name)};
    return commandHelp(*command);
}
