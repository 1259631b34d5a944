#pragma once
// The room table: one row per flat address "01".."32" holding the flat's room
// number and resident name (name list) and the user code that calls it (call
// table). Lists pass through these rows on their way from a device file to
// the door station, so entries for addresses outside 1..32 are dropped and a
// later entry for the same address wins.
#include "model/DeviceItems.h"
#include "protocol/CallTableItem.h"

#include <QList>
#include <QString>

struct TRoomRow {
    QString RoomAddr; // "01".."32"
    QString UserCode;
    QString UserName;
    QString RoomNo;
};

// 32 rows with the addresses and empty fields.
QList<TRoomRow> InitRoomRows();
// Name list -> rows: clears every room number and name first.
void ShowNameListRows(QList<TRoomRow> &rows, const QList<TNameListItem> &nameList);
// Call table -> rows: clears every user code first; an entry reaches the row
// whose address text it carries exactly.
void ShowCallTableRows(QList<TRoomRow> &rows, const QList<TCallTableItem> &callTable);
// Rows -> name list: one entry per row with a name, in address order.
QList<TNameListItem> CollectNameListRows(const QList<TRoomRow> &rows);
// Rows -> call table: one entry per row with a user code, in address order.
QList<TCallTableItem> CollectCallTableRows(const QList<TRoomRow> &rows);
