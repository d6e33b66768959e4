/*
 * Renumbers the seats of sale items when tables are joined into a group, and logs the changes as
 * seat history. Each table is first marked as renumbered, and a change is written only if this
 * call set the mark, so a repeated call does not move seats twice. setNrLugaresJuncao opens the
 * transaction and picks the writer by SQL dialect: one combined statement for PostgreSQL,
 * otherwise separate commands driven through SeatWriter. Both writers return the changes of newly
 * marked tables that matched no item, and these go back as a data packet.
 */
#include "server/DataServiceCall.h"
#include "server/SeatHistory.h"
#include "server/SeatWriter.h"
#include "server/Statements.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace juntamesa {

// Marks a member table as renumbered, unless it already is; one row when it was not.
const QString statements::acmInsMesaRenumerada = QStringLiteral(R"(INSERT INTO MESARENUMJUNCAO
   (CDFILIAL, CDLOJA, NRJUNMESA, NRMESA, IDOPERACAO)
SELECT MJ.CDFILIAL, MJ.CDLOJA, MJ.NRJUNMESA, MJ.NRMESA, :P_IDOPERACAO
FROM MESAJUNCAO MJ
WHERE MJ.CDFILIAL = :P_CDFILIAL AND MJ.CDLOJA = :P_CDLOJA AND MJ.NRJUNMESA = :P_NRJUNMESA
  AND MJ.NRMESA = :P_NRMESA
  AND NOT EXISTS (SELECT 1 FROM MESARENUMJUNCAO MR
                  WHERE MR.CDFILIAL = MJ.CDFILIAL AND MR.CDLOJA = MJ.CDLOJA
                    AND MR.NRJUNMESA = MJ.NRJUNMESA AND MR.NRMESA = MJ.NRMESA))");

// The item keeps any seat but the one read.
const QString statements::acmUpdLugarJuncao = QStringLiteral(R"(UPDATE ITCOMANDAVEN
SET NRLUGARMESA = :P_NRLUGARMESAnovo
WHERE CDFILIAL = :P_CDFILIAL AND CDLOJA = :P_CDLOJA
AND NRVENDAREST = :P_NRVENDAREST
AND NRPRODCOMVEN = :P_NRPRODCOMVEN
AND NRLUGARMESA = :P_NRLUGARMESA)");

// One row of the seat history; IDTIPOHIST "J" for a grouping, "D" for its undoing.
const QString statements::acmInsHistLugar = QStringLiteral(R"(INSERT INTO HISTLUGARMESA
   (CDFILIAL, CDLOJA, NRJUNMESA, NRMESA, NRVENDAREST, NRPRODCOMVEN, NRLUGARANT, NRLUGARNOVO,
    IDTIPOHIST, IDOPERACAO)
VALUES
   (:P_CDFILIAL, :P_CDLOJA, :P_NRJUNMESA, :P_NRMESA, :P_NRVENDAREST, :P_NRPRODCOMVEN,
    :P_NRLUGARMESA, :P_NRLUGARMESAnovo, :P_IDTIPOHIST, :P_IDOPERACAO))");

// PostgreSQL: the markers, the updates and their history in one statement, the changes bound
// as one JSON array; answers the changes of the marked tables that were not written.
const QString statements::adqLugaresJuncaoPostgres = QStringLiteral(R"(WITH C AS (
  SELECT * FROM json_to_recordset(CAST(:P_LUGARES AS json))
    AS X(NRMESA varchar, NRVENDAREST varchar, NRPRODCOMVEN varchar, NRLUGARMESA varchar,
         NRLUGARMESANOVO varchar)
), M AS (
  INSERT INTO MESARENUMJUNCAO (CDFILIAL, CDLOJA, NRJUNMESA, NRMESA, IDOPERACAO)
  SELECT MJ.CDFILIAL, MJ.CDLOJA, MJ.NRJUNMESA, MJ.NRMESA, CAST(:P_IDOPERACAO AS varchar)
  FROM MESAJUNCAO MJ
  WHERE MJ.CDFILIAL = CAST(:P_CDFILIAL AS varchar) AND MJ.CDLOJA = CAST(:P_CDLOJA AS varchar)
    AND MJ.NRJUNMESA = CAST(:P_NRJUNMESA AS varchar)
    AND MJ.NRMESA IN (SELECT value FROM json_array_elements_text(CAST(:P_MESAS AS json)))
  ON CONFLICT DO NOTHING
  RETURNING NRMESA
), U AS (
  UPDATE ITCOMANDAVEN IT SET NRLUGARMESA = C.NRLUGARMESANOVO
  FROM C JOIN M ON M.NRMESA = C.NRMESA
  WHERE IT.CDFILIAL = CAST(:P_CDFILIAL AS varchar) AND IT.CDLOJA = CAST(:P_CDLOJA AS varchar)
    AND IT.NRVENDAREST = C.NRVENDAREST AND IT.NRPRODCOMVEN = C.NRPRODCOMVEN
    AND IT.NRLUGARMESA = C.NRLUGARMESA
  RETURNING C.NRMESA, C.NRVENDAREST, C.NRPRODCOMVEN, C.NRLUGARMESA, C.NRLUGARMESANOVO
), H AS (
  INSERT INTO HISTLUGARMESA
    (CDFILIAL, CDLOJA, NRJUNMESA, NRMESA, NRVENDAREST, NRPRODCOMVEN, NRLUGARANT, NRLUGARNOVO,
     IDTIPOHIST, IDOPERACAO)
  SELECT DISTINCT CAST(:P_CDFILIAL AS varchar), CAST(:P_CDLOJA AS varchar),
         CAST(:P_NRJUNMESA AS varchar), U.NRMESA, U.NRVENDAREST, U.NRPRODCOMVEN, U.NRLUGARMESA,
         U.NRLUGARMESANOVO, 'J', CAST(:P_IDOPERACAO AS varchar)
  FROM U
)
SELECT C.NRMESA, C.NRVENDAREST, C.NRPRODCOMVEN, C.NRLUGARMESA, C.NRLUGARMESANOVO
FROM C JOIN M ON M.NRMESA = C.NRMESA
EXCEPT
SELECT NRMESA, NRVENDAREST, NRPRODCOMVEN, NRLUGARMESA, NRLUGARMESANOVO FROM U)");

namespace {

// The column order is shared by position: seatChangePacket appends its values in this order and
// seatChangesOf reads them back by index 0 to 4. A column moved here must move in both.
const QList<FieldDef> seatChangeFields = {
    {QStringLiteral("NRMESA"), FieldType::String, 4},
    {QStringLiteral("NRVENDAREST"), FieldType::String, 10},
    {QStringLiteral("NRPRODCOMVEN"), FieldType::String, 10},
    {QStringLiteral("NRLUGARMESA"), FieldType::String, 10},
    {QStringLiteral("NRLUGARMESAnovo"), FieldType::String, 10},
};

// Holds references and not copies, so it must not outlive the strings it was built from. The
// service call builds it from its own parameters and uses it only while it runs.
struct GroupKey
{
    const QString &CDFILIAL;
    const QString &CDLOJA;
    const QString &NRJUNMESA;
};

// The tables marked now; a table marked before, or not in the group, is left out.
QSet<QString> markTables(AdoConnection &connection, const GroupKey &group,
                         const QStringList &tables, const QString &operation)
{
    // One command serves the whole list: the group and the operation are bound once, and only the
    // table changes from run to run.
    AdoCommand mark(connection, statements::acmInsMesaRenumerada);
    mark.setParameter(QStringLiteral("P_CDFILIAL"), group.CDFILIAL);
    mark.setParameter(QStringLiteral("P_CDLOJA"), group.CDLOJA);
    mark.setParameter(QStringLiteral("P_NRJUNMESA"), group.NRJUNMESA);
    mark.setParameter(QStringLiteral("P_IDOPERACAO"), operation);
    QSet<QString> marked;
    for (const QString &table : tables) {
        mark.setParameter(QStringLiteral("P_NRMESA"), table);
        // A table this loop has already marked is skipped before the database is asked. For the
        // list 12, 12, 15 the insert runs twice if the first 12 was marked.
        if (!marked.contains(table) && mark.execute() > 0)
            marked.insert(table);
    }
    return marked;
}

QList<SeatChange> writeOneByOne(AdoConnection &connection, const GroupKey &group,
                                const QStringList &tables, const QList<SeatChange> &changes,
                                const QString &operation)
{
    // Marking comes before any seat is moved, because the marks decide which changes may be
    // written at all.
    const QSet<QString> marked = markTables(connection, group, tables, operation);
    SeatWriter writer(connection, group.CDFILIAL, group.CDLOJA, group.NRJUNMESA, operation,
                      QStringLiteral("J"));
    QList<SeatChange> kept;
    for (const SeatChange &change : changes) {
        // A change ends in one of three ways: its table was not marked by this call and it is
        // dropped without being reported, its item was no longer on the old seat and it is kept
        // for the caller, or it was written and is not returned.
        if (marked.contains(change.NRMESA) && !writer.write(change))
            kept.append(change);
    }
    return kept;
}

// Has the same result as writeOneByOne in a single round trip. The changes travel as JSON rows,
// and the rows the statement answers are the ones left unwritten.
QList<SeatChange> writeInOneStatement(AdoConnection &connection, const GroupKey &group,
                                      const QStringList &tables, const QList<SeatChange> &changes,
                                      const QString &operation)
{
    QJsonArray rows;
    for (const SeatChange &change : changes) {
        // The keys are lower case because PostgreSQL folds the unquoted column names of the record
        // definition to lower case, and json_to_recordset matches keys exactly. An upper-case key
        // would be read as null.
        rows.append(QJsonObject {{QStringLiteral("nrmesa"), change.NRMESA},
                                 {QStringLiteral("nrvendarest"), change.NRVENDAREST},
                                 {QStringLiteral("nrprodcomven"), change.NRPRODCOMVEN},
                                 {QStringLiteral("nrlugarmesa"), change.NRLUGARMESA},
                                 {QStringLiteral("nrlugarmesanovo"), change.NRLUGARMESAnovo}});
    }
    AdoQuery write(connection, statements::adqLugaresJuncaoPostgres);
    write.setParameter(QStringLiteral("P_LUGARES"),
                       QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact)));
    // The tables are bound apart from the changes so that a table without any seat change is
    // marked too, as it is in markTables.
    write.setParameter(
        QStringLiteral("P_MESAS"),
        QString::fromUtf8(
            QJsonDocument(QJsonArray::fromStringList(tables)).toJson(QJsonDocument::Compact)));
    write.setParameter(QStringLiteral("P_CDFILIAL"), group.CDFILIAL);
    write.setParameter(QStringLiteral("P_CDLOJA"), group.CDLOJA);
    write.setParameter(QStringLiteral("P_NRJUNMESA"), group.NRJUNMESA);
    write.setParameter(QStringLiteral("P_IDOPERACAO"), operation);
    // Opened as a query although it writes, because the final SELECT returns rows that have to be
    // read.
    write.open();
    QList<SeatChange> kept;
    QSqlQuery &rowsLeft = write.cursor();
    while (rowsLeft.next()) {
        // The positions follow the final SELECT list of the statement. All five values are text,
        // so reordering that list would swap them here without any error.
        kept.append({rowsLeft.value(0).toString(), rowsLeft.value(1).toString(),
                     rowsLeft.value(2).toString(), rowsLeft.value(3).toString(),
                     rowsLeft.value(4).toString()});
    }
    write.close();
    return kept;
}

} // namespace

// Binds what stays the same for every change, so that write sets only the values of one change.
// The group and the operation go to the history alone; the update finds its items by sale, item
// number and old seat.
SeatWriter::SeatWriter(AdoConnection &connection, const QString &CDFILIAL, const QString &CDLOJA,
                       const QString &NRJUNMESA, const QString &IDOPERACAO,
                       const QString &IDTIPOHIST)
    : m_update(connection, statements::acmUpdLugarJuncao)
    , m_history(connection, statements::acmInsHistLugar)
{
    m_update.setParameter(QStringLiteral("P_CDFILIAL"), CDFILIAL);
    m_update.setParameter(QStringLiteral("P_CDLOJA"), CDLOJA);
    m_history.setParameter(QStringLiteral("P_CDFILIAL"), CDFILIAL);
    m_history.setParameter(QStringLiteral("P_CDLOJA"), CDLOJA);
    m_history.setParameter(QStringLiteral("P_NRJUNMESA"), NRJUNMESA);
    m_history.setParameter(QStringLiteral("P_IDTIPOHIST"), IDTIPOHIST);
    m_history.setParameter(QStringLiteral("P_IDOPERACAO"), IDOPERACAO);
}

// Moves one item and logs the move, returning true only if a row was updated. The old seat in the
// update's condition guards against stale data: if the change was read with seat "02" and the item
// now has "05", no row matches and the result is false.
bool SeatWriter::write(const SeatChange &change)
{
    for (AdoCommand *command : {&m_update, &m_history}) {
        command->setParameter(QStringLiteral("P_NRVENDAREST"), change.NRVENDAREST);
        command->setParameter(QStringLiteral("P_NRPRODCOMVEN"), change.NRPRODCOMVEN);
        command->setParameter(QStringLiteral("P_NRLUGARMESA"), change.NRLUGARMESA);
        command->setParameter(QStringLiteral("P_NRLUGARMESAnovo"), change.NRLUGARMESAnovo);
    }
    // The history row comes after the update and only if it hit something, so the log holds no
    // move that did not take place.
    if (m_update.execute() <= 0)
        return false;
    // Set outside the loop above because the update statement has no such parameter.
    m_history.setParameter(QStringLiteral("P_NRMESA"), change.NRMESA);
    m_history.execute();
    return true;
}

DataPacket seatChangePacket(const QList<SeatChange> &changes)
{
    DataPacket packet(seatChangeFields);
    packet.reserve(changes.size());
    for (const SeatChange &change : changes) {
        packet.appendRow({change.NRMESA, change.NRVENDAREST, change.NRPRODCOMVEN,
                          change.NRLUGARMESA, change.NRLUGARMESAnovo});
    }
    return packet;
}

// The reverse of seatChangePacket, relying on the positions in seatChangeFields. A packet without
// rows gives an empty list.
QList<SeatChange> seatChangesOf(const DataPacket &packet)
{
    QList<SeatChange> changes;
    for (int row = 0; row < packet.rowCount(); ++row) {
        changes.append({fieldText(packet.value(row, 0)), fieldText(packet.value(row, 1)),
                        fieldText(packet.value(row, 2)), fieldText(packet.value(row, 3)),
                        fieldText(packet.value(row, 4))});
    }
    return changes;
}

// Marks, seats and history share one transaction because a mark committed without its seat changes
// would make a later call skip that table.
ResultVariant setNrLugaresJuncao(const QString &CDFILIAL, const QString &CDLOJA,
                                 const QString &NRJUNMESA, const QStringList &NRMESA,
                                 const QList<SeatChange> &changes,
                                 const QString &IDOPERACAO) noexcept
{
    return runDataServiceCall(true, [&](TrdmJuntarMesa &dm) -> ResultVariant {
        AdoConnection &connection = dm.adcJuntarMesa;
        const GroupKey group {CDFILIAL, CDLOJA, NRJUNMESA};
        dm.StartTrans();
        const QList<SeatChange> kept = connection.dialect() == Dialect::PostgreSQL
            ? writeInOneStatement(connection, group, NRMESA, changes, IDOPERACAO)
            : writeOneByOne(connection, group, NRMESA, changes, IDOPERACAO);
        // Reached only when no write has thrown; the packet is built after the commit, so the
        // caller receives it only for committed work.
        dm.CommitTrans();
        return seatChangePacket(kept);
    });
}

} // namespace juntamesa
