/*
 * Computes new seat numbers for the tables of a grouping, writes them, and reports which changes
 * were stored and which were held back. The computation runs first, so an error in it ends the
 * work before the write is attempted. The pending run rereads the positions of each group it finds
 * and sends them through the same write function. A separate step turns one outcome into log lines
 * and a staff warning.
 */
#include "client/GroupRenumbering.h"

#include "server/Srv_Dul47152.h"

#include <QMap>
#include <QSet>
#include <QUuid>

namespace juntamesa {

namespace {

QStringList tablesOf(const DataPacket &packet)
{
    // A packet without this column gives a negative index, so the loop never runs and the list
    // comes back empty.
    const int column = packet.fieldIndex(QStringLiteral("NRMESA"));
    QStringList tables;
    for (int row = 0; column >= 0 && row < packet.rowCount(); ++row) {
        const QString table = fieldText(packet.value(row, column));
        // A table can have several rows: 12, 12, 15 gives 12, 15, in order of first appearance.
        if (!tables.contains(table))
            tables.append(table);
    }
    return tables;
}

// The pending tables of each group, by group.
QMap<QString, QStringList> pendingByGroup(const DataPacket &pending)
{
    QMap<QString, QStringList> groups;
    // Columns are taken by position, group in 0 and table in 1, so the read must keep that order.
    // The first row of a group creates its list.
    for (int row = 0; row < pending.rowCount(); ++row)
        groups[fieldText(pending.value(row, 0))].append(fieldText(pending.value(row, 1)));
    return groups;
}

} // namespace

RenumberingOutcome writeRenumbering(const QString &CDFILIAL, const QString &CDLOJA,
                                    const QString &NRJUNMESA, const DataPacket &positions,
                                    const QStringList &joinedTables, GroupingPath path,
                                    const QString &operationId)
{
    RenumberingOutcome outcome;
    const SeatRenumbering renumbering = renumberSeats(positions, joinedTables, path);
    if (!renumbering.error.isEmpty()) {
        outcome.error = renumbering.error;
        return outcome;
    }
    // Every member keeps or takes its seats now: all of them are marked.
    QStringList marked = tablesOf(positions);
    // A joined table may have no row in positions, and without this it would go unmarked.
    // Positions of 12 and 15 with 15 and 18 joined mark 12, 15 and 18.
    for (const QString &table : joinedTables) {
        if (!marked.contains(table))
            marked.append(table);
    }
    const ResultVariant result
        = setNrLugaresJuncao(CDFILIAL, CDLOJA, NRJUNMESA, marked, renumbering.changes, operationId);
    if (const QString *error = std::get_if<QString>(&result)) {
        outcome.error = *error;
        return outcome;
    }
    // The packet returned lists the changes that were not written, so the written ones are found
    // by subtraction: five changes with two returned leave three written.
    outcome.kept = seatChangesOf(std::get<DataPacket>(result));
    for (const SeatChange &change : renumbering.changes) {
        if (!outcome.kept.contains(change))
            outcome.written.append(change);
    }
    return outcome;
}

RenumberingNotice renumberingNotice(const QString &NRJUNMESA, const RenumberingOutcome &outcome,
                                    const TMessages &messages)
{
    RenumberingNotice notice;
    if (!outcome.error.isEmpty()) {
        notice.log.append(
            QStringLiteral("seats not renumbered, group %1: %2").arg(NRJUNMESA, outcome.error));
        notice.warning = messages.Msg(QStringLiteral("LUGAR_N_GRAV"))
                             .replace(QStringLiteral("%s"), outcome.error);
        return notice;
    }
    for (const SeatChange &kept : outcome.kept) {
        notice.log.append(
            QStringLiteral("seat kept, changed since the read: table %1 sale %2 item %3")
                .arg(kept.NRMESA, kept.NRVENDAREST, kept.NRPRODCOMVEN));
    }
    // Staff must not believe the seats are right when some kept their old number.
    const qsizetype falhas = outcome.kept.size();
    // One kept seat has its own message without a number. Three put "3" in place of %s, and none
    // leaves the warning empty.
    if (falhas == 1)
        notice.warning = messages.Msg(QStringLiteral("LUGAR_N_ATU1"));
    else if (falhas > 1)
        notice.warning = messages.Msg(QStringLiteral("LUGAR_N_ATU"))
                             .replace(QStringLiteral("%s"), QString::number(falhas));
    return notice;
}

PendingOutcome finishPendingRenumberings(const QString &CDFILIAL, const QString &CDLOJA)
{
    PendingOutcome outcome;
    const ResultVariant pending = getRenumeracaoPendente(CDFILIAL, CDLOJA);
    if (const QString *error = std::get_if<QString>(&pending)) {
        outcome.errors.append(*error);
        return outcome;
    }
    const QMap<QString, QStringList> groups = pendingByGroup(std::get<DataPacket>(pending));
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        // A failed read or write here costs only this group: its error is recorded and the loop
        // goes on to the next.
        const ResultVariant positions = getPosicoesMesas(CDFILIAL, CDLOJA, it.key());
        if (const QString *error = std::get_if<QString>(&positions)) {
            outcome.errors.append(*error);
            continue;
        }
        const DataPacket &packet = std::get<DataPacket>(positions);
        const QStringList members = tablesOf(packet);
        // One member that is not pending means the group existed before. With members 12, 15 and
        // 18, pending 15 and 18 is an addition, while all three pending is a new group. An empty
        // member list also counts as new.
        const bool allPending
            = std::all_of(members.cbegin(), members.cend(),
                          [&](const QString &table) { return it->contains(table); });
        const GroupingPath path = allPending ? GroupingPath::NewGroup : GroupingPath::Addition;
        const RenumberingOutcome done
            = writeRenumbering(CDFILIAL, CDLOJA, it.key(), packet, *it, path,
                               QUuid::createUuid().toString(QUuid::WithoutBraces));
        if (!done.error.isEmpty()) {
            outcome.errors.append(done.error);
            continue;
        }
        // A group counts as finished even when some of its seats were kept; those only add to the
        // total.
        outcome.groups.append(it.key());
        outcome.kept += int(done.kept.size());
    }
    return outcome;
}

} // namespace juntamesa
