/*
 * Locks, reads and marks the table groups of one store, kept in JUNCAOMESA with their members in
 * MESAJUNCAO. No function here begins or commits a transaction, so the lock and the writes last as
 * long as the caller's transaction. A group write has to take the lock before it reads
 * memberships, or another terminal could change them between the read and the write. The lookups
 * by operation id let a repeated confirmation find what it already wrote; they depend on the
 * column flags that checkGroupWriteSupport fills, and answer empty without them.
 */
#include "server/GroupWrites.h"

#include "platform/AdoConnection.h"
#include "platform/AdoStatement.h"
#include "platform/DatabaseError.h"
#include "server/Statements.h"
#include "server/TrdmJuntarMesa.h"
#include "shared/database/TdtmVekProxCodigo.h"

#include <QMap>
#include <QSet>

namespace juntamesa {

// Rewrites the counter with its own value: the row's write lock, nothing changed.
const QString statements::takeGroupWriteLock = QStringLiteral(R"(UPDATE VEKPROXCODIGO
SET NRULTCODIGO = NRULTCODIGO
WHERE CDFILIAL = :P_CDFILIAL AND CDLOJA = :P_CDLOJA AND CDCONTADOR = 'NRJUNMESA')");

const QString statements::groupOfOperation = QStringLiteral(R"(SELECT NRJUNMESA FROM JUNCAOMESA
WHERE CDFILIAL = :P_CDFILIAL AND CDLOJA = :P_CDLOJA AND OPERATIONID = :P_OPERATIONID)");

const QString statements::recordOperation = QStringLiteral(R"(UPDATE JUNCAOMESA
SET OPERATIONID = :P_OPERATIONID
WHERE CDFILIAL = :P_CDFILIAL AND CDLOJA = :P_CDLOJA AND NRJUNMESA = :P_NRJUNMESA)");

namespace {

// Our own column of JUNCAOMESA and MESAJUNCAO: the operation id of the confirmation that created
// the group, or added the table to it.
const QString OperationColumn = QStringLiteral("OPERATIONID");

const QString GroupCount = QStringLiteral(R"(SELECT COUNT(*) FROM JUNCAOMESA
WHERE CDFILIAL = :P_CDFILIAL AND CDLOJA = :P_CDLOJA AND NRJUNMESA = :P_NRJUNMESA)");

const QString GroupMembers = QStringLiteral(R"(SELECT NRMESA FROM MESAJUNCAO
WHERE CDFILIAL = :P_CDFILIAL AND CDLOJA = :P_CDLOJA AND NRJUNMESA = :P_NRJUNMESA
ORDER BY NRMESA)");

const QString MembershipsOfOperation = QStringLiteral(R"(SELECT NRJUNMESA, NRMESA FROM MESAJUNCAO
WHERE CDFILIAL = :P_CDFILIAL AND CDLOJA = :P_CDLOJA AND OPERATIONID = :P_OPERATIONID
ORDER BY NRMESA)");

// What the store knows of each listed table: status, group and whether an open sale has a RES
// or PKR ticket. The list is matched as the group writes match it.
QString tableStatesSelect(const QString &listMatch)
{
    // Group and ticket count are subqueries, not joins, so a table without a group or an open sale
    // still gives its row, and one with several tickets gives one row, not several. MIN keeps the
    // group subquery to a single value even where a table has memberships in two groups, which
    // would otherwise fail the statement.
    return QStringLiteral(R"(SELECT
   ME.NRMESA, ME.IDSTMESAAUX,
   (SELECT MIN(MJ.NRJUNMESA) FROM MESAJUNCAO MJ
     WHERE MJ.CDFILIAL = ME.CDFILIAL AND MJ.CDLOJA = ME.CDLOJA AND MJ.NRMESA = ME.NRMESA),
   (SELECT COUNT(*) FROM VENDAREST VE, COMANDAVEN CO
     WHERE VE.CDFILIAL = ME.CDFILIAL AND VE.CDLOJA = ME.CDLOJA AND VE.NRMESA = ME.NRMESA
       AND VE.DTHRFECHMESA IS NULL AND CO.CDFILIAL = ME.CDFILIAL AND CO.CDLOJA = ME.CDLOJA
       AND CO.CDFILIAL = VE.CDFILIAL AND CO.NRVENDAREST = VE.NRVENDAREST
       AND ((CO.DSCOMANDA LIKE 'RES%') OR (CO.DSCOMANDA LIKE 'PKR%')))
FROM MESA ME
WHERE ME.CDFILIAL = :P_CDFILIAL AND ME.CDLOJA = :P_CDLOJA AND
)") + listMatch;
}

// Built on first use: the list test is a constant of another file.
const DialectTexts &tableStates()
{
    static const DialectTexts texts {
        .oracle = tableStatesSelect(statements::tableListMatch.oracle),
        .mssql = tableStatesSelect(statements::tableListMatch.mssql),
        .postgresql = tableStatesSelect(statements::tableListMatch.postgresql),
        .sqlite = {},
    };
    return texts;
}

// Unique, whole-table indexes of MESAJUNCAO with their columns.
const DialectTexts UniqueIndexColumns {
    .oracle = QStringLiteral(R"(SELECT I.INDEX_NAME, C.COLUMN_NAME
FROM USER_INDEXES I JOIN USER_IND_COLUMNS C ON C.INDEX_NAME = I.INDEX_NAME
WHERE I.TABLE_NAME = 'MESAJUNCAO' AND I.UNIQUENESS = 'UNIQUE')"),
    .mssql = QStringLiteral(R"(SELECT I.name, C.name
FROM sys.indexes I
JOIN sys.index_columns IC ON IC.object_id = I.object_id AND IC.index_id = I.index_id
JOIN sys.columns C ON C.object_id = IC.object_id AND C.column_id = IC.column_id
WHERE I.object_id = OBJECT_ID('MESAJUNCAO') AND I.is_unique = 1 AND I.has_filter = 0
  AND IC.is_included_column = 0)"),
    .postgresql = QStringLiteral(R"(SELECT IC.relname, A.attname
FROM pg_index I
JOIN pg_class T ON T.oid = I.indrelid
JOIN pg_class IC ON IC.oid = I.indexrelid
JOIN pg_attribute A ON A.attrelid = T.oid AND A.attnum = ANY (I.indkey)
WHERE LOWER(T.relname) = 'mesajuncao' AND pg_table_is_visible(T.oid) AND I.indisunique
  AND I.indisvalid
  AND I.indpred IS NULL)"),
    .sqlite = QStringLiteral(R"(SELECT IL.name, II.name
FROM pragma_index_list('MESAJUNCAO') IL, pragma_index_info(IL.name) II
WHERE IL."unique" = 1 AND IL.partial = 0)"),
};

// The database refuses this while MESAJUNCAO still holds the same table twice in one store; the
// failure then ends up in the problem text.
const QString CreateUniqueIndex = QStringLiteral(
    "CREATE UNIQUE INDEX MESAJUNCAO_MESA ON MESAJUNCAO (CDFILIAL, CDLOJA, NRMESA)");

void bindStore(AdoStatement &statement, const QString &CDFILIAL, const QString &CDLOJA)
{
    statement.setParameter(QStringLiteral("P_CDFILIAL"), CDFILIAL);
    statement.setParameter(QStringLiteral("P_CDLOJA"), CDLOJA);
}

// One row comes back per index column, so an index over three columns gives three rows with the
// same index name; keepsOneGroupPerTable puts them together again.
QList<IndexColumn> uniqueIndexColumns(AdoConnection &connection)
{
    AdoQuery query(connection, UniqueIndexColumns.forDialect(connection.dialect()));
    query.open();
    QList<IndexColumn> columns;
    while (query.cursor().next())
        columns.append({query.cursor().value(0).toString(), query.cursor().value(1).toString()});
    query.close();
    return columns;
}

// Names no index, so that it is never taken for a lost race on the index itself.
QString missingIndexText(const QString &why)
{
    return QStringLiteral("O banco de dados não tem o índice único de MESAJUNCAO sobre (CDFILIAL, "
                          "CDLOJA, NRMESA), que impede uma mesa em dois agrupamentos%1. Nenhum "
                          "agrupamento será gravado até que ele exista: peça ao suporte que crie "
                          "um índice único em MESAJUNCAO (CDFILIAL, CDLOJA, NRMESA) e abra a tela "
                          "de novo.")
        .arg(why);
}

bool hasOperationColumn(AdoConnection &connection, const QString &table)
{
    return connection.hasColumn(table, OperationColumn);
}

} // namespace

void lockGroupWrites(TrdmJuntarMesa &dm, const QString &CDFILIAL, const QString &CDLOJA)
{
    AdoConnection &connection = dm.adcJuntarMesa;
    AdoCommand take(connection, statements::takeGroupWriteLock);
    bindStore(take, CDFILIAL, CDLOJA);
    // A changed-row count above zero means the counter row exists and is now locked. With zero
    // there was no row to lock, so the counter is created first and the update repeated: two
    // writers cannot wait for each other on a row that does not exist.
    if (take.execute() > 0)
        return;
    AdoCommand seed(connection, TdtmVekProxCodigo::SeedCounterSql.forDialect(connection.dialect()));
    bindStore(seed, CDFILIAL, CDLOJA);
    seed.execute();
    take.execute();
}

bool groupExists(TrdmJuntarMesa &dm, const QString &CDFILIAL, const QString &CDLOJA,
                 const QString &NRJUNMESA)
{
    AdoQuery query(dm.adcJuntarMesa, GroupCount);
    bindStore(query, CDFILIAL, CDLOJA);
    query.setParameter(QStringLiteral("P_NRJUNMESA"), NRJUNMESA);
    // COUNT(*) gives one row even for an unknown group, with 0 in it; the empty test keeps first()
    // from being called on an empty list.
    const QStringList count = query.firstColumn();
    return !count.isEmpty() && count.first().toLongLong() > 0;
}

QStringList groupMembers(TrdmJuntarMesa &dm, const QString &CDFILIAL, const QString &CDLOJA,
                         const QString &NRJUNMESA)
{
    AdoQuery query(dm.adcJuntarMesa, GroupMembers);
    bindStore(query, CDFILIAL, CDLOJA);
    query.setParameter(QStringLiteral("P_NRJUNMESA"), NRJUNMESA);
    return query.firstColumn();
}

QString groupOfOperation(TrdmJuntarMesa &dm, const QString &CDFILIAL, const QString &CDLOJA,
                         const QUuid &operationId)
{
    // A null id stands for no operation, and without the column the query would fail on an unknown
    // name, so both cases answer empty before a statement is built.
    if (!dm.groupWriteSupport().operationColumn || operationId.isNull())
        return {};
    AdoQuery query(dm.adcJuntarMesa, statements::groupOfOperation);
    bindStore(query, CDFILIAL, CDLOJA);
    // The id is compared as text, so it has to be written in the same form, without braces, here
    // as in recordOperation.
    query.setParameter(QStringLiteral("P_OPERATIONID"), operationId.toString(QUuid::WithoutBraces));
    const QStringList groups = query.firstColumn();
    return groups.isEmpty() ? QString() : groups.first();
}

GroupingOutcome membershipsOfOperation(TrdmJuntarMesa &dm, const QString &CDFILIAL,
                                       const QString &CDLOJA, const QUuid &operationId)
{
    GroupingOutcome written;
    if (!dm.groupWriteSupport().membershipOperationColumn || operationId.isNull())
        return written;
    AdoQuery query(dm.adcJuntarMesa, MembershipsOfOperation);
    bindStore(query, CDFILIAL, CDLOJA);
    query.setParameter(QStringLiteral("P_OPERATIONID"), operationId.toString(QUuid::WithoutBraces));
    query.open();
    while (query.cursor().next()) {
        // Overwritten on each row, so the last row's group stays; the result holds together as
        // long as one operation id adds tables to a single group.
        written.NRJUNMESA = query.cursor().value(0).toString();
        written.grouped.append(query.cursor().value(1).toString());
    }
    query.close();
    return written;
}

void recordOperation(TrdmJuntarMesa &dm, const QString &CDFILIAL, const QString &CDLOJA,
                     const QString &NRJUNMESA, const QUuid &operationId)
{
    // Without the column or an id the group is left unmarked and no error is raised, so a later
    // groupOfOperation cannot find it.
    if (!dm.groupWriteSupport().operationColumn || operationId.isNull())
        return;
    AdoCommand update(dm.adcJuntarMesa, statements::recordOperation);
    bindStore(update, CDFILIAL, CDLOJA);
    update.setParameter(QStringLiteral("P_NRJUNMESA"), NRJUNMESA);
    update.setParameter(QStringLiteral("P_OPERATIONID"),
                        operationId.toString(QUuid::WithoutBraces));
    update.execute();
}

QList<TableState> listedTableStates(TrdmJuntarMesa &dm, const QString &CDFILIAL,
                                    const QString &CDLOJA, const QString &NRMESA)
{
    AdoQuery query(dm.adcJuntarMesa, tableStates().forDialect(dm.adcJuntarMesa.dialect()));
    bindStore(query, CDFILIAL, CDLOJA);
    // The list is bound as one string, and each entry needs its closing "_". For "03_02_" the test
    // searches "_03_02_" for "_02_" and finds table 02; with "03_02" table 02 would be missed.
    query.setParameter(QStringLiteral("P_NRMESA"), NRMESA);
    query.open();
    QList<TableState> states;
    QSqlQuery &rows = query.cursor();
    while (rows.next())
        states.append({rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString(),
                       rows.value(3).toLongLong() > 0});
    query.close();
    return states;
}

QList<LeftOutTable> leftOutTables(TrdmJuntarMesa &dm, const QString &CDFILIAL,
                                  const QString &CDLOJA, const QString &NRMESA,
                                  const QStringList &grouped)
{
    const QStringList entries = tableListEntries(NRMESA);
    // Equal sizes mean that nothing was left out, which spares the query. This holds because
    // entries has no repeats, and it needs grouped to have none either and to hold listed tables:
    // "03_02_03_" gives two entries, so two grouped tables end here.
    if (entries.size() == grouped.size())
        return {};
    return leftOutOf(entries, grouped, listedTableStates(dm, CDFILIAL, CDLOJA, NRMESA));
}

bool keepsOneGroupPerTable(const QList<IndexColumn> &uniqueColumns)
{
    // A unique index proves the rule when its columns include NRMESA and nothing outside these
    // three. (CDLOJA, NRMESA) passes, being even stricter; (CDFILIAL, CDLOJA, NRJUNMESA, NRMESA)
    // fails, since it lets table 02 be in groups 1 and 2.
    static const QSet<QString> allowed {QStringLiteral("CDFILIAL"), QStringLiteral("CDLOJA"),
                                        QStringLiteral("NRMESA")};
    QMap<QString, QSet<QString>> indexes;
    // Databases report column names in their own case, PostgreSQL in lower case for unquoted
    // names, so they are brought to upper case before the comparison.
    for (const IndexColumn &column : uniqueColumns)
        indexes[column.index].insert(column.column.trimmed().toUpper());
    return std::any_of(indexes.begin(), indexes.end(), [](const QSet<QString> &columns) {
        return columns.contains(QStringLiteral("NRMESA")) && allowed.contains(columns);
    });
}

GroupWriteSupport checkGroupWriteSupport(AdoConnection &connection)
{
    GroupWriteSupport support;
    try {
        // The column flags are set before the index is looked at, so the lookups by operation id
        // keep working even when the index is missing and problem is filled.
        support.operationColumn = hasOperationColumn(connection, QStringLiteral("JUNCAOMESA"));
        support.membershipOperationColumn
            = hasOperationColumn(connection, QStringLiteral("MESAJUNCAO"));
        if (keepsOneGroupPerTable(uniqueIndexColumns(connection)))
            return support;
        if (!support.operationColumn) {
            support.problem = missingIndexText({});
            return support;
        }
        // Has its own handler so that a failed creation is reported as such; the outer one speaks
        // of a failed check.
        try {
            connection.execute(CreateUniqueIndex);
        } catch (const DatabaseError &e) {
            support.problem = missingIndexText(
                QStringLiteral(" e não foi possível criá-lo (%1)").arg(e.message().trimmed()));
        }
    } catch (const std::exception &e) {
        support.problem = missingIndexText(
            QStringLiteral(" (não foi possível verificá-lo: %1)").arg(QString::fromUtf8(e.what())));
    }
    return support;
}

} // namespace juntamesa
