#pragma once
// Small tables shared by the table tests.
#include "util/DataSet.h"
#include "util/Errors.h"

#include <QStringList>

#include <functional>

// The card list's columns.
inline void declareCards(TMySimpleADODataset &ds, bool cardRequired = true)
{
    ds.AddField("UserCode", TFieldType::WideString, 10, "User Code");
    ds.AddField("CardNo", TFieldType::WideString, 20, "Card No.", cardRequired);
}

inline void addCard(TMySimpleADODataset &ds, const QString &user, const QString &card)
{
    ds.Insert();
    ds.FieldByName("UserCode").SetAsString(user);
    ds.FieldByName("CardNo").SetAsString(card);
    ds.Post();
}

// An open card table holding rows of "user:card".
inline void fillCards(TMySimpleADODataset &ds, const QStringList &rows, bool cardRequired = true)
{
    declareCards(ds, cardRequired);
    ds.CreateDataSet();
    for (const QString &r : rows)
        addCard(ds, r.section(':', 0, 0), r.section(':', 1));
}

// The values of one column from the first row to the last.
inline QStringList column(TMySimpleADODataset &ds, const QString &name)
{
    QStringList out;
    ds.First();
    while (!ds.Eof()) {
        out << ds.FieldByName(name).AsString();
        ds.Next();
    }
    return out;
}

// The text of the TAppError that f throws; empty when it throws none.
inline QString errorText(const std::function<void()> &f)
{
    try {
        f();
    } catch (const TAppError &e) {
        return e.text();
    }
    return {};
}
