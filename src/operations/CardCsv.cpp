/*
 * Turns card lists into spreadsheet CSV bytes and back. The reader decodes the whole file as UTF-8
 * and guesses the separator from the header line. It then passes each non-blank record to one
 * consumer: the first becomes the column map through readHeader, and every later one goes to a
 * TCsvCardReader. That reader checks each line, remembers where each card number first appeared,
 * and keeps a capped list of faults. At the end, result either returns all the cards or throws a
 * single TextError naming every bad line, so no partly read list ever leaves this file.
 */
#include "operations/CardCsv.h"

#include "operations/CardRules.h"
#include "util/Csv.h"
#include "util/Errors.h"
#include "util/SafeRead.h"
#include "util/TextLookup.h"

#include <QHash>
#include <QStringDecoder>

#include <optional>

namespace {
const QString kUserCode = QStringLiteral("UserCode");
const QString kCardNo = QStringLiteral("CardNo");
const QString kOwner = QStringLiteral("Owner");

// First characters that make a spreadsheet read a cell as a formula, and the
// apostrophe that marks such a cell as text.
bool needsTextMark(QChar c)
{
    // The apostrophe is in the set so that an owner starting with one also gets a second mark, and
    // reading strips exactly one back off.
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r' ||
           c == u'\'';
}

QString ownerToCsv(const QString &owner)
{
    // For example, "=SUM" is written as "'=SUM" and "'x" as "''x". An empty owner stays empty.
    return !owner.isEmpty() && needsTextMark(owner.at(0)) ? u'\'' + owner : owner;
}

QString ownerFromCsv(const QString &field)
{
    // This strips the apostrophe only when the next character is in the set. So "'=SUM" reads back
    // as "=SUM" and "''x" as "'x", but a hand-typed "'abc" is kept as it is.
    return field.size() >= 2 && field.at(0) == u'\'' && needsTextMark(field.at(1)) ? field.mid(1)
                                                                                   : field;
}

bool allDigits(const QString &text)
{
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// A value quoted in a message, cut short when long.
QString quoted(const QString &value)
{
    constexpr int MaxShown = 24;
    // For example, a 30-character value shows as its first 24 characters plus an ellipsis, all
    // inside quotes.
    return u'"' + (value.size() > MaxShown ? value.left(MaxShown) + QChar(0x2026) : value) + u'"';
}

// The separator the header line uses: "," or ";", whichever comes first.
QChar separatorOf(const QString &text)
{
    // content turns true once a non-space character is seen. This lets leading blank lines pass,
    // so "\r\nUserCode;CardNo" still gives ';'. A line break after real text ends the search and
    // falls back to ','.
    bool content = false;
    for (QChar c : text) {
        if (c == u',' || c == u';')
            return c;
        if ((c == u'\r' || c == u'\n') && content)
            break;
        content = content || !c.isSpace();
    }
    return u',';
}

bool isBlank(const TCsvRecord &record)
{
    for (const QString &field : record.Fields) {
        if (!field.trimmed().isEmpty())
            return false;
    }
    // A record that the CSV parser flagged is never blank, even with empty fields, so its problem
    // still gets reported.
    return record.Problem.isEmpty();
}

// Column positions named by the header line.
struct TColumns {
    int UserCode = -1;
    int CardNo = -1;
    int Owner = -1;
    // This is the number of header fields; every data line must have exactly this many.
    int Count = 0;
};

TColumns readHeader(const TCsvRecord &header, const QString &fileName)
{
    const auto refuse = [&](const QString &why) {
        // refuse always throws, so none of the checks below it returns.
        throw TextError(FileErrorText(
            fileName, QStringLiteral("Line %1: %2. The first line must name the columns "
                                     "UserCode and CardNo, and Owner if wanted, separated by "
                                     "\",\" or \";\".")
                          .arg(header.Line)
                          .arg(why)));
    };
    if (!header.Problem.isEmpty())
        refuse(header.Problem);
    TColumns columns;
    columns.Count = int(header.Fields.size());
    for (int i = 0; i < columns.Count; ++i) {
        const QString name = header.Fields.at(i).trimmed();
        bool known = false;
        for (auto [column, slot] :
             {std::pair{&kUserCode, &columns.UserCode}, std::pair{&kCardNo, &columns.CardNo},
              std::pair{&kOwner, &columns.Owner}}) {
            if (name.compare(*column, Qt::CaseInsensitive) != 0)
                continue;
            // A second header field with the same name, in any case, is refused instead of
            // silently taking the later column.
            if (*slot >= 0)
                refuse(QStringLiteral("the column %1 is named twice").arg(*column));
            *slot = i;
            known = true;
        }
        if (!known)
            refuse(QStringLiteral("unknown column %1").arg(quoted(name)));
    }
    // When both required columns are missing, the message names CardNo because that test comes
    // first in the ternary.
    if (columns.UserCode < 0 || columns.CardNo < 0)
        refuse(QStringLiteral("the column %1 is missing")
                   .arg(columns.CardNo < 0 ? kCardNo : kUserCode));
    return columns;
}

// What is wrong with a card number, or nothing.
std::optional<QString> cardNoProblem(const QString &cardNo, const QString &mcardAdd,
                                     const QString &mcardDel)
{
    // For example, "00012345" shown as 12345 in a spreadsheet arrives as "12345": it is all digits
    // and only 5 long, so the hint about lost leading zeros replaces the general rule message.
    if (!cardNo.isEmpty() && cardNo.size() < 8 && allDigits(cardNo)) {
        return LookupText(QStringLiteral("APP_CardNoLengthError")) +
               QStringLiteral(" (%1: a spreadsheet probably dropped its leading zeros; format "
                              "the CardNo column as text and enter all 8 digits)")
                   .arg(quoted(cardNo));
    }
    const QString key = CardNoErrorKey(cardNo, mcardAdd, mcardDel);
    if (key.isEmpty())
        return std::nullopt;
    return LookupText(key) +
           (cardNo.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(quoted(cardNo)));
}

// Reads the data lines into cards, collecting what is wrong with each.
class TCsvCardReader {
public:
    TCsvCardReader(const TColumns &columns, const QString &mcardAdd, const QString &mcardDel)
        : m_columns(columns), m_mcardAdd(mcardAdd), m_mcardDel(mcardDel)
    {
    }

    void read(const TCsvRecord &record)
    {
        // Every non-blank data line counts here, bad ones included, so the "cards in the file"
        // figure counts lines rather than good cards.
        ++m_cardCount;
        if (!record.Problem.isEmpty())
            return problem(record.Line, record.Problem);
        if (record.Fields.size() != m_columns.Count)
            return problem(record.Line, QStringLiteral("%1 fields where the header has %2")
                                            .arg(record.Fields.size())
                                            .arg(m_columns.Count));
        const QString cardNo = record.Fields.at(m_columns.CardNo).trimmed();
        QString userCode = record.Fields.at(m_columns.UserCode).trimmed();
        // A user code of "5" becomes "05". A one-character non-digit like "x" becomes "0x" and
        // then fails the check below, whose message quotes the field as written.
        if (userCode.size() == 1)
            userCode.prepend(u'0');
        QStringList wrong;
        if (const auto why = cardNoProblem(cardNo, m_mcardAdd, m_mcardDel))
            wrong << *why;
        else if (const int first = m_firstLine.value(cardNo); first > 0)
            wrong << LookupText(QStringLiteral("APP_AlreadyExistsCardNo")) +
                         QStringLiteral(" (%1, first on line %2)").arg(quoted(cardNo)).arg(first);
        if (!IsValidUserCode(userCode))
            wrong << QStringLiteral("User code %1 is not one of 00 to 32")
                         .arg(quoted(record.Fields.at(m_columns.UserCode).trimmed()));
        if (!wrong.isEmpty())
            return problem(record.Line, wrong.join(QStringLiteral("; ")));
        // Numbers past the limit are still recorded, so their repeats are reported too.
        m_firstLine.insert(cardNo, record.Line);
        // Beyond the limit the file is refused; the cards are only counted.
        if (m_cardCount > MaxCardCount)
            return;
        const QString owner =
            m_columns.Owner >= 0 ? ownerFromCsv(record.Fields.at(m_columns.Owner)) : QString();
        m_cards.Add(TCardItem(cardNo, userCode, owner));
    }

    // The cards, or the one error that lists every fault.
    TCardList result(const QString &fileName) const
    {
        QStringList lines;
        // The count check comes first, so a file that is both too long and faulty shows both in
        // one message.
        if (m_cardCount > MaxCardCount)
            lines << LookupText(QStringLiteral("APP_CardCountError")) +
                         QStringLiteral(" (%1 cards in the file)").arg(m_cardCount);
        if (!m_problems.isEmpty()) {
            lines << (m_problemCount == 1
                          ? QStringLiteral("1 line of the file is wrong; no card was read:")
                          : QStringLiteral("%1 lines of the file are wrong; no card was read:")
                                .arg(m_problemCount));
            lines += m_problems;
            // For example, 25 bad lines with a cap of 20 list 20 of them, then "and 5 more".
            if (m_problemCount > m_problems.size())
                lines << QStringLiteral("and %1 more").arg(m_problemCount - m_problems.size());
        }
        if (!lines.isEmpty())
            throw TextError(FileErrorText(fileName, lines.join(u'\n')));
        return m_cards;
    }

private:
    void problem(int line, const QString &text)
    {
        // Every fault is counted, but only the first MaxCsvProblemsListed texts are kept.
        ++m_problemCount;
        if (m_problems.size() < MaxCsvProblemsListed)
            m_problems << QStringLiteral("Line %1: %2").arg(line).arg(text);
    }

    const TColumns m_columns;
    const QString m_mcardAdd;
    const QString m_mcardDel;
    TCardList m_cards;
    QHash<QString, int> m_firstLine; // card number -> the line it was first read on
    QStringList m_problems;
    int m_problemCount = 0;
    int m_cardCount = 0;
};
} // namespace

QByteArray CardListToCsv(const TCardList &cards)
{
    // The header always names all three columns, even when every owner is empty.
    QString text = CsvRecordText({kUserCode, kCardNo, kOwner}) + QStringLiteral("\r\n");
    for (const TCardList::Entry &entry : cards) {
        const TCardItem &card = entry.Item;
        text += CsvRecordText({card.UserCode(), card.CardNo(), ownerToCsv(card.CardOwner())}) +
                QStringLiteral("\r\n");
    }
    // The UTF-8 byte-order mark goes in front of the encoded text.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

TCardList CardListFromCsv(const QByteArray &data, const QString &fileName, const QString &mcardAdd,
                          const QString &mcardDel)
{
    // The size is checked before decoding, so an oversized buffer is never converted. With 4 MiB,
    // MaxCsvFileSize >> 20 shows as 4.
    if (data.size() > MaxCsvFileSize) {
        throw TextError(FileErrorText(
            fileName, QStringLiteral("The file is larger than %1 MiB").arg(MaxCsvFileSize >> 20)));
    }
    // The decoder drops a leading byte-order mark.
    QStringDecoder decoder(QStringConverter::Utf8);
    const QString text = decoder.decode(data);
    // The decoder is tested after the whole buffer has been decoded, so one bad byte anywhere
    // refuses the file.
    if (decoder.hasError()) {
        throw TextError(FileErrorText(fileName, QStringLiteral("The file is not UTF-8 text; save "
                                                               "it as \"CSV UTF-8\"")));
    }
    // The records are read one by one, so a file of many tiny lines costs no
    // more memory than the cards it holds.
    std::optional<TCsvCardReader> reader;
    ReadCsvRecords(text, separatorOf(text), [&](const TCsvRecord &record) {
        if (isBlank(record))
            return;
        // The first non-blank record builds the reader, and readHeader throws for a bad header.
        // Every record after it is a data line.
        if (reader)
            reader->read(record);
        else
            reader.emplace(readHeader(record, fileName), mcardAdd, mcardDel);
    });
    // An empty file, or one holding only blank lines, never produces a header.
    if (!reader)
        throw TextError(FileErrorText(fileName, QStringLiteral("The file has no header line")));
    return reader->result(fileName);
}

TCardList LoadCardListCsv(const QString &fileName, const QString &mcardAdd, const QString &mcardDel)
{
    const TReadResult file = ReadRegularFile(fileName, MaxCsvFileSize);
    // Each read failure gets its own message. NotAFile and Failed both fall through to the reason
    // ReadRegularFile gave.
    switch (file.Status) {
    case TReadStatus::Ok:
        return CardListFromCsv(file.Data, fileName, mcardAdd, mcardDel);
    case TReadStatus::Missing:
        throw TextError(FileErrorText(fileName, QStringLiteral("No such file")));
    case TReadStatus::TooLarge:
        throw TextError(FileErrorText(
            fileName, QStringLiteral("The file is larger than %1 MiB").arg(MaxCsvFileSize >> 20)));
    case TReadStatus::NotAFile:
    case TReadStatus::Failed:
        break;
    }
    throw TextError(FileErrorText(fileName, file.Reason));
}

void SaveCardListCsv(const TCardList &cards, const QString &fileName, TWriteTarget target)
{
    WriteFileAtomically(fileName, CardListToCsv(cards), target);
}
