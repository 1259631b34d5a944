/*
 * Presents a TTraceTable as a flat Qt table model of trace rows, kept within the table's row
 * limit. Append first removes the oldest rows and then inserts the new ones, each wrapped in the
 * matching begin and end calls so attached views stay in step. Header texts come from the text
 * lookup by field name, and LanguageChanged prompts views to fetch them again.
 */
#include "ui/workspace/TraceTableModel.h"

#include "protocol/DiagCmds.h"
#include "util/TextLookup.h"

TTraceTableModel::TTraceTableModel(qsizetype maxRows, QObject *parent)
    : QAbstractTableModel(parent), m_table(maxRows)
{
    setObjectName(QStringLiteral("Query_Trace"));
}

const QStringList &TTraceTableModel::FieldNames()
{
    static const QStringList names{"No",       "TraceTime", "TransSucc", "SrcAddr",
                                   "DestAddr", "TransCode", "TransData"};
    return names;
}

qsizetype TTraceTableModel::Append(const TTraceQueue::TRecords &records)
{
    if (records.empty())
        return 0;
    const qsizetype incoming = qsizetype(records.size());
    // Drops just enough old rows to make room, but never more than exist: with 990 rows, a limit
    // of 1000 and 30 new records, drop is 20 and the new rows take positions 970 to 999.
    const qsizetype drop = std::min(
        m_table.Count(), std::max<qsizetype>(0, m_table.Count() + incoming - m_table.MaxRows()));
    if (drop > 0) {
        beginRemoveRows({}, 0, int(drop - 1));
        m_table.DropOldest(drop);
        endRemoveRows();
    }
    // More records than the table holds: only the newest fit.
    const qsizetype skip = std::max<qsizetype>(0, incoming - m_table.MaxRows());
    const int first = int(m_table.Count());
    beginInsertRows({}, first, int(first + incoming - skip - 1));
    for (qsizetype i = 0; i < incoming; ++i) {
        m_table.Append(*records[size_t(i)]);
    }
    endInsertRows();
    // The caller uses this count to shift its scroll position.
    return drop;
}

void TTraceTableModel::Clear()
{
    beginResetModel();
    m_table.Clear();
    endResetModel();
}

void TTraceTableModel::LanguageChanged()
{
    // Headers are re-read for every column; among the cells only the ColSucc column is marked
    // changed.
    emit headerDataChanged(Qt::Horizontal, 0, TTraceTable::ColumnCount - 1);
    if (m_table.Count() > 0)
        emit dataChanged(index(0, TTraceTable::ColSucc),
                         index(int(m_table.Count() - 1), TTraceTable::ColSucc));
}

int TTraceTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent would mean a child level, which this flat table does not have.
    return parent.isValid() ? 0 : int(m_table.Count());
}

int TTraceTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : TTraceTable::ColumnCount;
}

QVariant TTraceTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_table.Count())
        return {};
    if (role == Qt::DisplayRole)
        return m_table.Text(index.row(), index.column());
    if (role == Qt::EditRole) {
        // EditRole gives the number and the time as the table's own values; every other column
        // falls back to its display text.
        if (index.column() == TTraceTable::ColNo)
            return m_table.No(index.row());
        if (index.column() == TTraceTable::ColTime)
            return m_table.Time(index.row());
        return m_table.Text(index.row(), index.column());
    }
    return {};
}

QVariant TTraceTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return QVariant();
    if (section < 0 || section >= TTraceTable::ColumnCount)
        return {};
    // The lookup key joins a prefix with the field name, for example Field_Query_TraceSrcAddr for
    // column 3.
    return LookupText(QStringLiteral("Field_Query_Trace") + FieldNames().at(section));
}
