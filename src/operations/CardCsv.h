#pragma once
#include "model/CardList.h"
#include "util/SafeFile.h"

#include <QByteArray>
#include <QString>

// Card lists as CSV files for spreadsheets: a header line "UserCode,CardNo,
// Owner", then one card per line. Only user cards travel this way; the two
// master cards are no part of a CSV file.
//
// Written: UTF-8 with a byte-order mark (without it a spreadsheet reads the
// file in the PC's ANSI code page and garbles non-ASCII owners), "," as
// separator, CR LF line ends, fields quoted only where RFC 4180 needs it.
// Card numbers are written as their plain 8 digits: a spreadsheet that takes
// them for numbers drops the leading zeros, and the reader below recognises
// that damage and says how to avoid it. An owner a spreadsheet would take for
// a formula (starting with = + - @, a TAB or CR) is written with a leading
// apostrophe, which the reader removes again; an owner that itself starts
// with an apostrophe gets a second one, so every owner reads back unchanged.
//
// Read: UTF-8 with or without a byte-order mark; "," or ";" as separator,
// whichever the header line uses first; the header names the columns
// UserCode and CardNo and optionally Owner, in any order and any case;
// quoted fields may hold line breaks; blank lines and lines of empty fields
// are skipped. Every card is checked by the card rules: 8 digits below
// 16777215, each number once, not equal to a master card given, user code
// "00" to "32" (a single digit "5" is taken as "05", since spreadsheets drop
// that zero too), at most MaxCardCount cards. Surrounding blanks of the card
// number and the user code are ignored; the owner is kept as it is.

constexpr qint64 MaxCsvFileSize = 4 * 1024 * 1024;
// How many bad lines one message lists before "and N more".
constexpr int MaxCsvProblemsListed = 20;

QByteArray CardListToCsv(const TCardList &cards);

// The cards of a CSV file, each with its owner in CardOwner. Throws one
// TextError (FileErrorText of fileName) that lists every bad line with its
// number and what is wrong with it; nothing is returned then.
TCardList CardListFromCsv(const QByteArray &data, const QString &fileName,
                          const QString &mcardAdd = {}, const QString &mcardDel = {});

// The same for files: the reader takes only a regular file of at most
// MaxCsvFileSize bytes; the writer replaces the file atomically.
TCardList LoadCardListCsv(const QString &fileName, const QString &mcardAdd = {},
                          const QString &mcardDel = {});
void SaveCardListCsv(const TCardList &cards, const QString &fileName,
                     TWriteTarget target = TWriteTarget::FileOnly);
