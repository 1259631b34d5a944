#pragma once
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Comma-separated text as RFC 4180 describes it: records of fields split by a
// separator, a field that holds the separator, a quote, CR or LF enclosed in
// quotes with its own quotes doubled. Records end with CR LF when written;
// CR LF, LF or a lone CR is taken when read.

// One field as written: quoted only when it has to be.
QString CsvField(const QString &value, QChar separator = u',');
// The fields of one record, without its line end.
QString CsvRecordText(const QStringList &fields, QChar separator = u',');

struct TCsvRecord {
    int Line = 0;       // the line the record starts on, counted from 1
    QStringList Fields; // as far as they could be read
    QString Problem;    // why the record's quoting is broken; empty when it is sound
};

// Hands each record of text to onRecord, in order, holding only one at a
// time. An empty line is a record with one empty field. A broken record (text
// after a closing quote, a quote inside an unquoted field) comes with its
// Problem and the reader goes on with the next line; a quote that is never
// closed swallows the rest of the text and is the last record.
void ReadCsvRecords(const QString &text, QChar separator,
                    const std::function<void(const TCsvRecord &)> &onRecord);
// All records of text at once.
QList<TCsvRecord> SplitCsv(const QString &text, QChar separator);
