#pragma once

// What undoing a grouping, or taking one table out of it, does to each item of the sales the
// grouping renumbered, as the undo's preview, its write and its answer share it.

#include "platform/DataPacket.h"
#include "server/SeatHistory.h"

#include <QList>
#include <QStringList>

namespace juntamesa {

enum class UndoSituation {
    Restore, // gets the seat it had before the grouping, or the one its seat maps back to
    MovedSince, // renumbered by the grouping, on another seat since: keeps it
    SeatNotGiven, // ordered after the grouping on a seat the grouping never gave: keeps it
    ClosedSale, // its sale was closed: never changed
};

// One item: NRLUGARMESA is its seat now, NRLUGARMESAnovo the seat the undo gives it (the same
// seat when it keeps its own).
struct UndoItem
{
    SeatChange change;
    UndoSituation situation = UndoSituation::Restore;
};

// The packet of getDesfazJuncao and setDesfazJuncao: the seat-change columns and IDSITUACAO
// ("R", "M", "N", "F"). An empty NRVENDAREST is a member table without items to change.
DataPacket undoPlanPacket(const QStringList &tables, const QList<UndoItem> &items);
QList<UndoItem> undoItemsOf(const DataPacket &packet);
QStringList undoTablesOf(const DataPacket &packet);

// What the cashier is told of the items an undo leaves: "Mesa 02, item 4: lugar 07 mantido."
// for an item ordered on a seat the grouping never gave, one line per table whose sale was
// closed.
QStringList undoNotices(const QList<UndoItem> &items);

} // namespace juntamesa
