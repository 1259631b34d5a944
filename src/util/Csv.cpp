/*
 * Splits CSV text into records in one forward pass of TCsvSplitter, which keeps the read position
 * and the current line number, and writes fields and records with quotes only where needed. The
 * splitter hands each record to the callback as soon as it has passed its line end; SplitCsv just
 * collects them. A field starting with a quote is read by readQuoted, any other by readPlain, and
 * readRecord decides after each field whether a separator, a line end or a fault follows.
 */
#include "util/Csv.h"

namespace {
bool isLineEnd(QChar c)
{
    return c == u'\r' || c == u'\n';
}

class TCsvSplitter {
public:
    TCsvSplitter(const QString &text, QChar separator) : m_text(text), m_sep(separator) {}

    void run(const std::function<void(const TCsvRecord &)> &onRecord)
    {
        // Text that ends with a line end gives no extra empty record: "a\n" yields one record,
        // because the loop stops at the end of text.
        while (m_pos < m_text.size()) {
            TCsvRecord record;
            record.Line = m_line;
            readRecord(record);
            onRecord(record);
        }
    }

private:
    // Steps over the line end at m_pos (CR LF, LF or CR) and counts it.
    void skipLineEnd()
    {
        // CR LF is stepped over as one line end and counted once.
        if (m_text.at(m_pos) == u'\r' && m_pos + 1 < m_text.size() && m_text.at(m_pos + 1) == u'\n')
            ++m_pos;
        ++m_pos;
        ++m_line;
    }

    void skipRestOfLine()
    {
        while (m_pos < m_text.size() && !isLineEnd(m_text.at(m_pos)))
            ++m_pos;
        if (m_pos < m_text.size())
            skipLineEnd();
    }

    // Reads fields up to and over the record's line end.
    void readRecord(TCsvRecord &record)
    {
        for (;;) {
            QString field;
            // Only a quote as the very first character makes a field quoted.
            const bool read = m_pos < m_text.size() && m_text.at(m_pos) == u'"'
                                  ? readQuoted(field, record)
                                  : readPlain(field, record);
            record.Fields.append(field);
            // A fault or an unclosed quote ends the record; readPlain has already skipped to the
            // next line and readQuoted has reached the end of the text.
            if (!read)
                return;
            // A trailing separator leaves an empty last field: "a," gives the fields "a" and "".
            if (m_pos >= m_text.size())
                return;
            const QChar c = m_text.at(m_pos);
            if (c == m_sep) {
                ++m_pos;
                continue;
            }
            if (isLineEnd(c)) {
                skipLineEnd();
                return;
            }
            // The field just appended is counted, so this number is the field's position from 1.
            record.Problem = QStringLiteral("text after the closing quote of field %1")
                                 .arg(record.Fields.size());
            skipRestOfLine();
            return;
        }
    }

    // A field in quotes; m_pos is on the opening quote. False when the record
    // ended in a fault.
    bool readQuoted(QString &field, TCsvRecord &record)
    {
        ++m_pos;
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            if (c == u'"') {
                // A doubled quote inside quotes is one literal quote: "a""b" reads as a"b.
                if (m_pos + 1 < m_text.size() && m_text.at(m_pos + 1) == u'"') {
                    field += u'"';
                    m_pos += 2;
                    continue;
                }
                ++m_pos;
                return true;
            }
            // A line break inside quotes belongs to the field as it is.
            if (c == u'\n' ||
                (c == u'\r' && (m_pos + 1 >= m_text.size() || m_text.at(m_pos + 1) != u'\n')))
                ++m_line;
            field += c;
            ++m_pos;
        }
        record.Problem = QStringLiteral("the quote that opens field %1 is never closed")
                             .arg(record.Fields.size() + 1);
        return false;
    }

    bool readPlain(QString &field, TCsvRecord &record)
    {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            if (c == m_sep || isLineEnd(c))
                break;
            if (c == u'"') {
                record.Problem = QStringLiteral("a quote inside field %1, which does not start "
                                                "with one")
                                     .arg(record.Fields.size() + 1);
                skipRestOfLine();
                return false;
            }
            ++m_pos;
        }
        field = m_text.mid(start, m_pos - start);
        return true;
    }

    const QString &m_text;
    const QChar m_sep;
    qsizetype m_pos = 0;
    int m_line = 1;
};
} // namespace

QString CsvField(const QString &value, QChar separator)
{
    const bool quote = value.contains(separator) || value.contains(u'"') || value.contains(u'\r') ||
                       value.contains(u'\n');
    if (!quote)
        return value;
    QString text = value;
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

QString CsvRecordText(const QStringList &fields, QChar separator)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += separator;
        line += CsvField(fields.at(i), separator);
    }
    return line;
}

void ReadCsvRecords(const QString &text, QChar separator,
                    const std::function<void(const TCsvRecord &)> &onRecord)
{
    TCsvSplitter(text, separator).run(onRecord);
}

QList<TCsvRecord> SplitCsv(const QString &text, QChar separator)
{
    QList<TCsvRecord> records;
    ReadCsvRecords(text, separator, [&](const TCsvRecord &r) { records.append(r); });
    return records;
}
