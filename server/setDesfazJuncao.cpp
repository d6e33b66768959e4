/*
 * Undoes a group in one transaction: it locks the group's row, refuses when the bill was
 * requested, writes the earlier seats back and then deletes the group's rows. The seats must be
 * read before the deletes, because the query reaches the history through the membership and
 * renumbering rows. Seats that could not be put back do not stop the undo; they are returned to
 * the caller. An error before the commit leaves through runDataServiceCall.
 */
#include "platform/DatabaseError.h"
#include "server/DataServiceCall.h"
#include "server/SeatHistory.h"
#include "server/SeatWriter.h"
#include "server/UndoStatements.h"

#include <QUuid>

namespace juntamesa {

namespace {

// The group's row, locked until the undo ends, so that no other terminal adds to the group
// meanwhile; SQLite's write lock is already taken when the transaction begins.
const QString LockSelect = QStringLiteral(
    "SELECT NRJUNMESA FROM JUNCAOMESA%1 WHERE CDFILIAL = :P_CDFILIAL AND CDLOJA = :P_CDLOJA "
    "AND NRJUNMESA = :P_NRJUNMESA%2");

// SQL Server takes its lock hint right behind the table name (%1), Oracle and PostgreSQL take FOR
// UPDATE at the end (%2); the place not used is filled with nothing.
const DialectTexts adqTravaJuncao {
    .oracle = LockSelect.arg(QString(), QStringLiteral(" FOR UPDATE")),
    .mssql = LockSelect.arg(QStringLiteral(" WITH (UPDLOCK, ROWLOCK)"), QString()),
    .postgresql = LockSelect.arg(QString(), QStringLiteral(" FOR UPDATE")),
    .sqlite = LockSelect.arg(QString(), QString()),
};

// The group's lead table (its smallest member) and that table's status.
const QString adqMesaPrincipal = QStringLiteral(R"(SELECT ME.NRMESA, ME.IDSTMESAAUX
FROM MESA ME
WHERE ME.CDFILIAL = :P_CDFILIAL AND ME.CDLOJA = :P_CDLOJA
  AND ME.NRMESA = (SELECT MIN(MJ.NRMESA) FROM MESAJUNCAO MJ
                   WHERE MJ.CDFILIAL = :P_CDFILIAL AND MJ.CDLOJA = :P_CDLOJA
                     AND MJ.NRJUNMESA = :P_NRJUNMESA))");

const QString acmDelMesaRenumerada = QStringLiteral(
    "DELETE FROM MESARENUMJUNCAO WHERE CDFILIAL = :P_CDFILIAL AND CDLOJA = :P_CDLOJA "
    "AND NRJUNMESA = :P_NRJUNMESA");
const QString acmDelMesaJuncao
    = QStringLiteral("DELETE FROM MESAJUNCAO WHERE CDFILIAL = :P_CDFILIAL AND CDLOJA = :P_CDLOJA "
                     "AND NRJUNMESA = :P_NRJUNMESA");
const QString acmDelJuncaoMesa
    = QStringLiteral("DELETE FROM JUNCAOMESA WHERE CDFILIAL = :P_CDFILIAL AND CDLOJA = :P_CDLOJA "
                     "AND NRJUNMESA = :P_NRJUNMESA");

// Holds references only, so it must not outlive the connection and the strings it was made from;
// here it lives within one call.
struct Group
{
    AdoConnection &connection;
    const QString &CDFILIAL;
    const QString &CDLOJA;
    const QString &NRJUNMESA;

    // Goes by the names the statement itself has, so one group serves statements with different
    // parameters. A name not listed here is left unbound.
    void bind(AdoStatement &statement) const
    {
        for (const QString &name : statement.parameterNames()) {
            if (name == QStringLiteral("P_CDFILIAL"))
                statement.setParameter(name, CDFILIAL);
            else if (name == QStringLiteral("P_CDLOJA"))
                statement.setParameter(name, CDLOJA);
            else if (name == QStringLiteral("P_NRJUNMESA"))
                statement.setParameter(name, NRJUNMESA);
        }
    }

    // One column of each row of a query.
    QStringList column(const QString &sql, int index = 0) const
    {
        AdoQuery query(connection, sql);
        bind(query);
        query.open();
        QStringList values;
        while (query.cursor().next())
            values.append(query.cursor().value(index).toString());
        query.close();
        return values;
    }

    void run(const QString &sql) const
    {
        AdoCommand command(connection, sql);
        bind(command);
        command.execute();
    }
};

void refuseUnlessUndoable(const Group &group)
{
    // The locking read is also the existence test. A second terminal undoing the same group waits
    // for the lock, then finds no row and is refused.
    if (group.column(adqTravaJuncao.forDialect(group.connection.dialect())).isEmpty())
        throw DatabaseError(
            QStringLiteral("O agrupamento %1 não existe nesta loja.").arg(group.NRJUNMESA));
    // Index 1 is IDSTMESAAUX. A group without members gives no status and is not refused, so it
    // can still be removed.
    const QStringList status = group.column(adqMesaPrincipal, 1);
    if (!status.isEmpty() && status.first() == QStringLiteral("S"))
        throw DatabaseError(QStringLiteral("Operação bloqueada. A conta do agrupamento %1 já foi "
                                           "solicitada; ele não pode ser desfeito.")
                                .arg(group.NRJUNMESA));
}

// The query already returns each change reversed: an item moved from seat 2 to seat 6 comes back
// as a change from 6 to 2.
QList<SeatChange> seatsToRestore(const Group &group)
{
    AdoQuery query(group.connection, undo::adqDesfazJuncao);
    TDataSetProvider provider(query);
    const DataPacket packet = readAll(query, provider,
                                      {{"P_CDFILIAL", group.CDFILIAL},
                                       {"P_CDLOJA", group.CDLOJA},
                                       {"P_NRJUNMESA", group.NRJUNMESA}});
    QList<SeatChange> changes = seatChangesOf(packet);
    // The outer joins also return members without renumbering history, with no sale number. They
    // have no seat to restore, but their memberships are still deleted.
    changes.removeIf([](const SeatChange &change) { return change.NRVENDAREST.isEmpty(); });
    return changes;
}

} // namespace

ResultVariant setDesfazJuncao(const QString &CDFILIAL, const QString &CDLOJA,
                              const QString &NRJUNMESA) noexcept
{
    return runDataServiceCall(true, [&](TrdmJuntarMesa &dm) -> ResultVariant {
        const Group group {dm.adcJuntarMesa, CDFILIAL, CDLOJA, NRJUNMESA};
        dm.StartTrans();
        refuseUnlessUndoable(group);
        // The undo gets an operation id of its own and the code "D", while adqDesfazJuncao reads
        // only history of type 'J'.
        SeatWriter writer(dm.adcJuntarMesa, CDFILIAL, CDLOJA, NRJUNMESA,
                          QUuid::createUuid().toString(QUuid::WithoutBraces), QStringLiteral("D"));
        QList<SeatChange> kept;
        for (const SeatChange &change : seatsToRestore(group)) {
            // False means the seat was not restored; the change is kept for the answer instead of
            // ending the undo.
            if (!writer.write(change))
                kept.append(change);
        }
        // Rows that refer to the group go before the group's own row, since a membership needs its
        // group and foreign keys may be enforced.
        group.run(acmDelMesaRenumerada);
        group.run(acmDelMesaJuncao);
        group.run(acmDelJuncaoMesa);
        dm.CommitTrans();
        // An empty packet tells the caller that no seat was left unrestored.
        return seatChangePacket(kept);
    });
}

} // namespace juntamesa
