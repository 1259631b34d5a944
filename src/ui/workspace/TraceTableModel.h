#pragma once
#include "buslink/TraceQueue.h"
#include "operations/TraceTable.h"

#include <QAbstractTableModel>

// The grid's view of the trace table (object name "Query_Trace"): the seven
// columns No, TraceTime, TransSucc, SrcAddr, DestAddr, TransCode, TransData
// with their display labels in the current language. Rows are kept compact
// (TTraceTable) and formatted when the grid asks for them, which a table of
// one row object per cell could not do for a million rows.
class TTraceTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TTraceTableModel(qsizetype maxRows = TTraceTable::DefaultMaxRows,
                              QObject *parent = nullptr);

    const TTraceTable &Table() const { return m_table; }
    // Appends the records in their order; returns how many of the rows that
    // were shown before had to be dropped to make room.
    qsizetype Append(const TTraceQueue::TRecords &records);
    void Clear();
    // The captions follow the language.
    void LanguageChanged();

    // The field names of the columns, in their order.
    static const QStringList &FieldNames();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    TTraceTable m_table;
};
