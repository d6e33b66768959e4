#include "server/InsertListedTables.h"

#include "server/Statements.h"
#include "server/TrdmJuntarMesa.h"

#include <QSet>
#include <QUuid>

namespace juntamesa {

// The listed tables of the store that are occupied, with an open sale that has a RES or PKR
// ticket, and in no group at write time. The list ("03_02_01_", each number followed by "_")
// is bound whole; a table matches only a whole entry, so table 1 does not match a list holding
// 11, and a table whose number holds "_" matches none. One row per ticket.
// Our schema keeps, with each membership, the operation id of the confirmation that wrote it.
const QString statements::insertMembershipWithOperation = QStringLiteral(R"(INSERT INTO MESAJUNCAO
   (CDFILIAL, CDLOJA,  NRJUNMESA,  NRMESA, OPERATIONID)
VALUES
   (:P_CDFILIAL, :P_CDLOJA, :P_NRJUNMESA, :P_NRMESA, :P_OPERATIONID))");

namespace {

// The text every dialect shares; only the test of the table number in the list differs.
const QString MatchingSelect = QStringLiteral(R"(SELECT
   ME.NRMESA     , ME.NMMESA     , VE.CDFILIAL    , VE.CDLOJA,
   VE.NRVENDAREST, ME.IDSTMESAAUX, VE.DTHRABERMESA
FROM
   MESA ME, VENDAREST VE, COMANDAVEN CO
WHERE
   (ME.CDFILIAL    = VE.CDFILIAL   ) AND
   (ME.CDLOJA      = VE.CDLOJA     ) AND
   (ME.NRMESA      = VE.NRMESA     ) AND
   (ME.CDFILIAL    = CO.CDFILIAL   ) AND
   (ME.CDLOJA      = CO.CDLOJA     ) AND
   (ME.CDFILIAL    = :P_CDFILIAL   ) AND
   (ME.CDLOJA      = :P_CDLOJA     ) AND
   (ME.IDSTMESAAUX = 'O'           ) AND
   (VE.DTHRFECHMESA IS NULL        ) AND
   (VE.CDFILIAL    = CO.CDFILIAL   ) AND
   (VE.NRVENDAREST = CO.NRVENDAREST) AND
   ((CO.DSCOMANDA LIKE 'RES%') OR (CO.DSCOMANDA LIKE 'PKR%')) AND
   (NOT EXISTS(SELECT MJ.NRMESA FROM MESAJUNCAO MJ
               WHERE (MJ.CDFILIAL = ME.CDFILIAL) AND (MJ.CDLOJA = ME.CDLOJA) AND
                     (MJ.NRMESA = ME.NRMESA))) AND
   (ME.NRMESA NOT LIKE '%!_%' ESCAPE '!') AND
)");

const QString MatchingOrder = QStringLiteral(R"(
ORDER BY
   ME.NRMESA)");

QStringList eligibleTables(TrdmJuntarMesa &dm, const QString &CDFILIAL, const QString &CDLOJA,
                           const QString &NRMESA)
{
    AdoQuery &matching = dm.adqValMesaJun;
    matching.close();
    matching.setParameter(QStringLiteral("P_CDFILIAL"), CDFILIAL);
    matching.setParameter(QStringLiteral("P_CDLOJA"), CDLOJA);
    matching.setParameter(QStringLiteral("P_NRMESA"), NRMESA);
    matching.open();
    // A table whose sale has two RES or PKR tickets comes twice; it joins once.
    QStringList tables;
    QSet<QString> seen;
    QSqlQuery &rows = matching.cursor();
    while (rows.next()) {
        const QString table = rows.value(0).toString();
        if (!seen.contains(table)) {
            seen.insert(table);
            tables.append(table);
        }
    }
    matching.close();
    return tables;
}

void insertMemberships(AdoCommand &insert, const QString &CDFILIAL, const QString &CDLOJA,
                       const QString &NRJUNMESA, const QStringList &tables)
{
    insert.setParameter(QStringLiteral("P_CDFILIAL"), CDFILIAL);
    insert.setParameter(QStringLiteral("P_CDLOJA"), CDLOJA);
    insert.setParameter(QStringLiteral("P_NRJUNMESA"), NRJUNMESA);
    for (const QString &table : tables) {
        insert.setParameter(QStringLiteral("P_NRMESA"), table);
        insert.execute();
    }
}

} // namespace

const DialectTexts statements::tableListMatch {
    .oracle = QStringLiteral("   (INSTR('_' || :P_NRMESA, '_' || ME.NRMESA || '_')<>0)"),
    .mssql
    = QStringLiteral("   (CHARINDEX(CONCAT('_', ME.NRMESA, '_'), CONCAT('_', :P_NRMESA))<>0)"),
    .postgresql
    = QStringLiteral("   (STRPOS('_' || CAST(:P_NRMESA AS VARCHAR), '_' || ME.NRMESA || '_')<>0)"),
    .sqlite = {},
};

const DialectTexts statements::adqValMesaJun {
    .oracle = MatchingSelect + statements::tableListMatch.oracle + MatchingOrder,
    .mssql = MatchingSelect + statements::tableListMatch.mssql + MatchingOrder,
    .postgresql = MatchingSelect + statements::tableListMatch.postgresql + MatchingOrder,
    .sqlite = {},
};

const QString statements::acmInsMesaJuncao = QStringLiteral(R"(INSERT INTO MESAJUNCAO
   (CDFILIAL, CDLOJA,  NRJUNMESA,  NRMESA)
VALUES
   (:P_CDFILIAL, :P_CDLOJA, :P_NRJUNMESA, :P_NRMESA))");

QStringList insertListedTables(TrdmJuntarMesa &dm, const QString &CDFILIAL, const QString &CDLOJA,
                               const QString &NRJUNMESA, const QString &NRMESA,
                               const QUuid &operationId)
{
    QStringList tables = eligibleTables(dm, CDFILIAL, CDLOJA, NRMESA);
    if (!dm.groupWriteSupport().membershipOperationColumn || operationId.isNull()) {
        insertMemberships(dm.acmInsMesaJuncao, CDFILIAL, CDLOJA, NRJUNMESA, tables);
        return tables;
    }
    AdoCommand insert(dm.adcJuntarMesa, statements::insertMembershipWithOperation);
    insert.setParameter(QStringLiteral("P_OPERATIONID"),
                        operationId.toString(QUuid::WithoutBraces));
    insertMemberships(insert, CDFILIAL, CDLOJA, NRJUNMESA, tables);
    return tables;
}

} // namespace juntamesa
