#pragma once

#include "client/SeatRenumbering.h"
#include "shared/messages/TMessages.h"

namespace juntamesa {

// What one renumbering wrote, or why it wrote nothing.
struct RenumberingOutcome
{
    QString error; // nothing was written
    QList<SeatChange> written;
    QList<SeatChange> kept; // items another terminal changed since the read
};

// Computes the renumbering of one grouping from its seat positions and writes it in one
// transaction; the group's members and the joined tables are marked as renumbered.
RenumberingOutcome writeRenumbering(const QString &CDFILIAL, const QString &CDLOJA,
                                    const QString &NRJUNMESA, const DataPacket &positions,
                                    const QStringList &joinedTables, GroupingPath path,
                                    const QString &operationId);

// What the screen tells after one renumbering: a line for the developers' log for each seat not
// written, and the staff's warning from the message table, empty when every seat was written.
struct RenumberingNotice
{
    QStringList log;
    QString warning;
};
RenumberingNotice renumberingNotice(const QString &NRJUNMESA, const RenumberingOutcome &outcome,
                                    const TMessages &messages);

// Finishes every grouping of the store whose renumbering never ran: the members without a mark
// are the joined tables; when no member has one, the group was new.
struct PendingOutcome
{
    QStringList groups; // the groups finished
    QStringList errors;
    int kept = 0;
};
PendingOutcome finishPendingRenumberings(const QString &CDFILIAL, const QString &CDLOJA);

} // namespace juntamesa
