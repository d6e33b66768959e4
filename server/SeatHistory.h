#pragma once

// The seat writes of a grouping and their undoing: every seat change of one grouping in one
// transaction with its history, the tables whose renumbering never ran, and the undo.

#include "platform/ResultVariant.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace juntamesa {

// One item's seat before and after a renumbering; the seats as the column holds them.
struct SeatChange
{
    QString NRMESA;
    QString NRVENDAREST;
    QString NRPRODCOMVEN;
    QString NRLUGARMESA; // the seat read
    QString NRLUGARMESAnovo; // the seat to write

    friend bool operator==(const SeatChange &, const SeatChange &) = default;
};

// Seats 0 to 9 are written "00" to "09", from 10 on as plain decimal text.
QString seatText(int seat);

// The columns of the packets below that list seat changes.
DataPacket seatChangePacket(const QList<SeatChange> &changes);
QList<SeatChange> seatChangesOf(const DataPacket &packet);

// Writes the changes of the renumbered tables of one grouping in one transaction, with one
// history row each, and marks those tables as renumbered. A table already marked (another
// terminal finished it) or no longer in the group is left alone; an item whose seat is no
// longer the one read keeps it. Answers the changes not written (an empty packet when all were),
// or the error text with nothing written.
ResultVariant setNrLugaresJuncao(const QString &CDFILIAL, const QString &CDLOJA,
                                 const QString &NRJUNMESA, const QStringList &NRMESA,
                                 const QList<SeatChange> &changes,
                                 const QString &IDOPERACAO) noexcept;

// Members of the store's groups whose renumbering never ran: NRJUNMESA, NRMESA, by group and
// table.
ResultVariant getRenumeracaoPendente(const QString &CDFILIAL, const QString &CDLOJA) noexcept;

// The seat positions a grouping would renumber before it is written: the group's members and
// the listed tables (a list as in 03_02_01_), in the columns and order of getPosicoesMesas.
ResultVariant getPosicoesPrevia(const QString &CDFILIAL, const QString &CDLOJA,
                                const QString &NRJUNMESA, const QString &NRMESA) noexcept;

// What an undo does to each item of the sales the grouping renumbered, in the packet of
// UndoPlan.h: an item the grouping moved gets its recorded seat back, an item ordered since on a
// seat the grouping gave its table goes back with that table's mapping, an item on a seat the
// grouping never gave and every item of a closed sale keep theirs. A member table without such
// items has one row with the other columns empty.
ResultVariant getDesfazJuncao(const QString &CDFILIAL, const QString &CDLOJA,
                              const QString &NRJUNMESA) noexcept;

// Undoes a grouping in one transaction as getDesfazJuncao describes it, removing the group's
// memberships and the group, and leaves a history row of kind "L" with the operation id (a new
// one when null) for each table freed, by which a later look tells that the undo committed.
// Answers the tables it freed and the items left on their seat (moved
// since, on a seat never given, of a closed sale), or the error text with nothing written for a
// group that does not exist or whose lead table's bill was requested.
ResultVariant setDesfazJuncao(const QString &CDFILIAL, const QString &CDLOJA,
                              const QString &NRJUNMESA, const QUuid &IDOPERACAO = {}) noexcept;

// Takes one table out of a group in one transaction: the table leaves the group and its items
// get the seats they had before it joined, by the rules of the undo; the other tables' seats do
// not change (when the lead table leaves, the next lowest table number leads). A group left
// with one table is undone whole. The tables freed are marked as setDesfazJuncao marks them.
// Answers the tables freed and the items left on their seat, in the packet of setDesfazJuncao,
// or the error text with nothing written for a table not in the group, a group that does not
// exist or whose lead table's bill was requested.
ResultVariant setRetiraMesa(const QString &CDFILIAL, const QString &CDLOJA,
                            const QString &NRJUNMESA, const QString &NRMESA,
                            const QUuid &IDOPERACAO = {}) noexcept;

} // namespace juntamesa
