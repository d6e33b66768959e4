#include "platform/AdoConnection.h"
#include "platform/AdoStatement.h"
#include "platform/DatabaseError.h"
#include "server/SeatWriter.h"
#include "server/UndoStatements.h"

namespace juntamesa {

namespace {

// The group's row, locked until the undo ends, so that no other terminal adds to the group
// meanwhile; SQLite's write lock is already taken when the transaction begins.
const QString LockSelect = QStringLiteral(
    "SELECT NRJUNMESA FROM JUNCAOMESA%1 WHERE CDFILIAL = :P_CDFILIAL AND CDLOJA = :P_CDLOJA "
    "AND NRJUNMESA = :P_NRJUNMESA%2");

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

// The mark of a table an undo or a take-out freed: a history row of kind "L" without an item,
// carrying the write's operation id, so that whoever settles the write's audit entry later can
// tell that it committed (the group's own rows are gone with it) and which tables it freed. The
// item columns hold "-": Oracle keeps an empty text as NULL.
const QString acmInsMesaLiberada = QStringLiteral(R"(INSERT INTO HISTLUGARMESA
   (CDFILIAL, CDLOJA, NRJUNMESA, NRMESA, NRVENDAREST, NRPRODCOMVEN, NRLUGARANT, NRLUGARNOVO,
    IDTIPOHIST, IDOPERACAO)
VALUES
   (:P_CDFILIAL, :P_CDLOJA, :P_NRJUNMESA, :P_NRMESA, '-', '-', '-', '-', 'L', :P_IDOPERACAO))");

// One table's rows of the group, when it leaves it.
const QString acmDelMesaRenumeradaMesa
    = acmDelMesaRenumerada + QStringLiteral(" AND NRMESA = :P_NRMESA");
const QString acmDelMesaJuncaoMesa = acmDelMesaJuncao + QStringLiteral(" AND NRMESA = :P_NRMESA");

void bindGroup(AdoStatement &statement, const UndoGroup &group, const QString &table = {})
{
    for (const QString &name : statement.parameterNames()) {
        if (name == QStringLiteral("P_CDFILIAL"))
            statement.setParameter(name, group.CDFILIAL);
        else if (name == QStringLiteral("P_CDLOJA"))
            statement.setParameter(name, group.CDLOJA);
        else if (name == QStringLiteral("P_NRJUNMESA"))
            statement.setParameter(name, group.NRJUNMESA);
        else if (name == QStringLiteral("P_NRMESA"))
            statement.setParameter(name, table);
    }
}

// One column of each row of a query.
QStringList column(AdoConnection &connection, const UndoGroup &group, const QString &sql, int index)
{
    AdoQuery query(connection, sql);
    bindGroup(query, group);
    query.open();
    QStringList values;
    while (query.cursor().next())
        values.append(query.cursor().value(index).toString());
    query.close();
    return values;
}

void run(AdoConnection &connection, const UndoGroup &group, const QString &sql,
         const QString &table = {})
{
    AdoCommand command(connection, sql);
    bindGroup(command, group, table);
    command.execute();
}

} // namespace

void lockUndoableGroup(AdoConnection &connection, const UndoGroup &group)
{
    if (column(connection, group, adqTravaJuncao.forDialect(connection.dialect()), 0).isEmpty())
        throw DatabaseError(
            QStringLiteral("O agrupamento %1 não existe nesta loja.").arg(group.NRJUNMESA));
    const QStringList status = column(connection, group, adqMesaPrincipal, 1);
    if (!status.isEmpty() && status.first() == QStringLiteral("S"))
        throw DatabaseError(QStringLiteral("Operação bloqueada. A conta do agrupamento %1 já foi "
                                           "solicitada; ele não pode ser desfeito.")
                                .arg(group.NRJUNMESA));
}

QList<UndoItem> writeUndoPlan(AdoConnection &connection, const UndoGroup &group,
                              const QList<UndoItem> &items, const QString &operationId)
{
    SeatWriter writer(connection, group.CDFILIAL, group.CDLOJA, group.NRJUNMESA, operationId,
                      QStringLiteral("D"));
    QList<UndoItem> left;
    for (const UndoItem &item : items) {
        if (item.situation != UndoSituation::Restore)
            left.append(item);
        else if (item.change.NRLUGARMESA != item.change.NRLUGARMESAnovo
                 && !writer.write(item.change))
            left.append({item.change, UndoSituation::MovedSince});
    }
    return left;
}

QString undoOperationId(const QUuid &operationId)
{
    return (operationId.isNull() ? QUuid::createUuid() : operationId)
        .toString(QUuid::WithoutBraces);
}

void removeGroup(AdoConnection &connection, const UndoGroup &group)
{
    run(connection, group, acmDelMesaRenumerada);
    run(connection, group, acmDelMesaJuncao);
    run(connection, group, acmDelJuncaoMesa);
}

void markFreed(AdoConnection &connection, const UndoGroup &group, const QStringList &tables,
               const QString &operationId)
{
    AdoCommand mark(connection, acmInsMesaLiberada);
    bindGroup(mark, group);
    mark.setParameter(QStringLiteral("P_IDOPERACAO"), operationId);
    for (const QString &table : tables) {
        mark.setParameter(QStringLiteral("P_NRMESA"), table);
        mark.execute();
    }
}

void removeMember(AdoConnection &connection, const UndoGroup &group, const QString &table)
{
    run(connection, group, acmDelMesaRenumeradaMesa, table);
    run(connection, group, acmDelMesaJuncaoMesa, table);
}

} // namespace juntamesa
