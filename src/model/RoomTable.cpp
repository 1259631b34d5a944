/*
 * Moves the name list and call table into and out of the 32 fixed room rows, matching each entry
 * to its row by the two-digit address text.
 */
#include "model/RoomTable.h"

#include "protocol/Encoding.h"

QList<TRoomRow> InitRoomRows()
{
    QList<TRoomRow> rows;
    for (int addr = 1; addr <= 32; ++addr)
        rows.append(TRoomRow{QStringLiteral("%1").arg(addr, 2, 10, QLatin1Char('0')), {}, {}, {}});
    return rows;
}

void ShowNameListRows(QList<TRoomRow> &rows, const QList<TNameListItem> &nameList)
{
    for (TRoomRow &row : rows) {
        row.RoomNo.clear();
        row.UserName.clear();
    }
    for (const TNameListItem &item : nameList) {
        // RoomAddr 5 matches row "05"; 40 matches no row and is dropped, and a later entry for the
        // same address overwrites an earlier one.
        const QString addr = QStringLiteral("%1").arg(item.RoomAddr(), 2, 10, QLatin1Char('0'));
        for (TRoomRow &row : rows) {
            if (row.RoomAddr == addr) {
                row.RoomNo = item.RoomNo();
                row.UserName = item.OwnerName();
            }
        }
    }
}

void ShowCallTableRows(QList<TRoomRow> &rows, const QList<TCallTableItem> &callTable)
{
    for (TRoomRow &row : rows)
        row.UserCode.clear();
    for (const TCallTableItem &item : callTable) {
        // Addresses are compared as text, so a stored "5" finds no row while "05" does.
        const QString addr = AnsiToStr(item.RoomAddr());
        for (TRoomRow &row : rows) {
            if (row.RoomAddr == addr)
                row.UserCode = AnsiToStr(item.UserCode());
        }
    }
}

QList<TNameListItem> CollectNameListRows(const QList<TRoomRow> &rows)
{
    QList<TNameListItem> list;
    for (const TRoomRow &row : rows) {
        if (!row.UserName.isEmpty())
            list.append(TNameListItem(row.UserName, row.RoomAddr.toInt(), row.RoomNo));
    }
    return list;
}

QList<TCallTableItem> CollectCallTableRows(const QList<TRoomRow> &rows)
{
    QList<TCallTableItem> list;
    for (const TRoomRow &row : rows) {
        if (!row.UserCode.isEmpty())
            list.append(TCallTableItem(StrToAnsi(row.UserCode), StrToAnsi(row.RoomAddr)));
    }
    return list;
}
