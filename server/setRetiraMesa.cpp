/*
 * Takes one table out of a group, or undoes the whole group when a single table would remain. The
 * plan is read under the lock; writing its items, removing the membership and marking the freed
 * tables share one transaction, and the change notice follows the commit.
 */
#include "platform/DatabaseError.h"
#include "server/DataServiceCall.h"
#include "server/SeatHistory.h"
#include "server/TableChangeNotice.h"
#include "server/UndoStatements.h"

namespace juntamesa {

namespace {

QList<UndoItem> itemsOfTable(const QList<UndoItem> &items, const QString &NRMESA)
{
    QList<UndoItem> ofTable;
    for (const UndoItem &item : items) {
        if (item.change.NRMESA == NRMESA)
            ofTable.append(item);
    }
    return ofTable;
}

} // namespace

ResultVariant setRetiraMesa(const QString &CDFILIAL, const QString &CDLOJA,
                            const QString &NRJUNMESA, const QString &NRMESA,
                            const QUuid &IDOPERACAO) noexcept
{
    return runDataServiceCall(true, [&](TrdmJuntarMesa &dm) -> ResultVariant {
        AdoConnection &connection = dm.adcJuntarMesa;
        const UndoGroup group {CDFILIAL, CDLOJA, NRJUNMESA};
        dm.StartTrans();
        lockUndoableGroup(connection, group);
        const UndoPlan plan = readUndoPlan(connection, group);
        // Checked before anything of the plan is written; the count below relies on the table
        // being a member.
        if (!plan.tables.contains(NRMESA))
            throw DatabaseError(
                QStringLiteral("A mesa %1 não está no agrupamento %2.").arg(NRMESA, NRJUNMESA));
        // A party left with one table is no party: the whole group is undone.
        const bool whole = plan.tables.size() <= 2;
        const QString operation = undoOperationId(IDOPERACAO);
        // With three tables only the leaving table's items are written; with two, the other
        // table's as well.
        const QList<UndoItem> left = writeUndoPlan(
            connection, group, whole ? plan.items : itemsOfTable(plan.items, NRMESA), operation);
        if (whole)
            removeGroup(connection, group);
        else
            removeMember(connection, group, NRMESA);
        // Taking 7 out of a group of 5 and 7 frees both, so both are marked and answered.
        const QStringList freed = whole ? plan.tables : QStringList {NRMESA};
        markFreed(connection, group, freed, operation);
        dm.CommitTrans();
        notifyTablesChanged(dm, CDFILIAL, CDLOJA);
        return undoPlanPacket(freed, left);
    });
}

} // namespace juntamesa
