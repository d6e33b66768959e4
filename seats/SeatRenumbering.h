#pragma once

#include "platform/DataPacket.h"
#include "server/SeatHistory.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace juntamesa {

// A new group (every selected table joins, the lowest keeps its seats) or tables added to a
// group (the tables already in it keep their seats).
enum class GroupingPath { NewGroup, Addition };

struct SeatRenumbering
{
    QList<SeatChange> changes; // by table, then seat; items whose seat stays are left out
    QString error; // a people count or seat the rule cannot use: nothing is to be written
};

// The renumbering rule. From the group's seat positions (the columns of getPosicoesMesas) and the
// tables being joined: the lead table, and every table not being joined, keep their seats; the
// joined tables continue, in table-number order, after the greater of the lead's people count
// and the highest seat the tables that keep theirs already use, so that no two tables share a
// seat. Within a table, each seat in ascending order takes the next number; items on one seat
// stay together. A ticket without items holds one number for its table.
SeatRenumbering renumberSeats(const DataPacket &positions, const QStringList &joinedTables,
                              GroupingPath path);

// "02: 01, 02 -> 05, 06" for each table with changes, one line each.
QStringList describeSeatChanges(const QList<SeatChange> &changes);

} // namespace juntamesa
