#include "shared/fiscal/LogControleAcess.h"

#include "platform/AdoConnection.h"
#include "platform/AdoStatement.h"
#include "platform/DatabaseError.h"
#include "platform/Dialect.h"
#include "platform/ScreenWait.h"
#include "shared/database/GetStringConexVek.h"
#include "shared/fiscal/AuditOutbox.h"
#include "shared/fiscal/FiscalClock.h"
#include "shared/fiscal/FiscalConnection.h"
#include "shared/fiscal/TerminalStore.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <optional>

namespace juntamesa {

namespace {

// The time travels as wall-clock text so that no engine shifts it by a time zone.
const QString StampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// A log of the point-of-sale's own scripts may lack our operation-id column.
QString insertAuditEntry(QStringView stamp, bool withOperation = true)
{
    return QStringLiteral(
               "INSERT INTO LOGCONTROLEACESSO (DTHRLOG, CDFILIAL, CDLOJA, CDCAIXA, CDOPERACAO, "
               "CDOPERADOR, NMOPERADOR, VRPARAMETRO, DSMOTIVO, DSDETALHE%2) VALUES (%1, "
               ":P_CDFILIAL, :P_CDLOJA, :P_CDCAIXA, :P_CDOPERACAO, :P_CDOPERADOR, :P_NMOPERADOR, "
               ":P_VRPARAMETRO, :P_DSMOTIVO, :P_DSDETALHE%3)")
        .arg(stamp, withOperation ? QStringLiteral(", OPERATIONID") : QString(),
             withOperation ? QStringLiteral(", :P_OPERATIONID") : QString());
}

const DialectTexts acmInsLogControleAcesso = {
    insertAuditEntry(u"TO_TIMESTAMP(:P_DTHRLOG, 'YYYY-MM-DD HH24:MI:SS')"),
    insertAuditEntry(u"CONVERT(DATETIME, :P_DTHRLOG, 120)"),
    insertAuditEntry(u"CAST(:P_DTHRLOG AS TIMESTAMP)"),
    insertAuditEntry(u":P_DTHRLOG"),
};

const DialectTexts InsertWithoutOperation = {
    insertAuditEntry(u"TO_TIMESTAMP(:P_DTHRLOG, 'YYYY-MM-DD HH24:MI:SS')", false),
    insertAuditEntry(u"CONVERT(DATETIME, :P_DTHRLOG, 120)", false),
    insertAuditEntry(u"CAST(:P_DTHRLOG AS TIMESTAMP)", false),
    insertAuditEntry(u":P_DTHRLOG", false),
};

const QString LogColumnsQuery = QStringLiteral("SELECT * FROM LOGCONTROLEACESSO WHERE 1 = 0");

// The tables a confirmation's group write put into a group, found by its operation id: with
// each membership where the database keeps it there, else with the group it created.
const QString TablesOfOperation
    = QStringLiteral("SELECT NRMESA FROM MESAJUNCAO WHERE OPERATIONID = :P_OPERATIONID");
const QString TablesOfOperationGroup = QStringLiteral(
    "SELECT M.NRMESA FROM JUNCAOMESA J, MESAJUNCAO M WHERE J.OPERATIONID = :P_OPERATIONID AND "
    "M.CDFILIAL = J.CDFILIAL AND M.CDLOJA = J.CDLOJA AND M.NRJUNMESA = J.NRJUNMESA");

// The store's group-write lock, as the group writes take it: a write still running holds it
// until it ends.
const QString TakeGroupWriteLock = QStringLiteral(
    "UPDATE VEKPROXCODIGO SET NRULTCODIGO = NRULTCODIGO WHERE CDFILIAL = :P_CDFILIAL AND "
    "CDLOJA = :P_CDLOJA AND CDCONTADOR = 'NRJUNMESA'");

// The tables an undo or a take-out freed, by the history rows it wrote with its operation id.
const QString TablesFreedByOperation = QStringLiteral(
    "SELECT NRMESA FROM HISTLUGARMESA WHERE CDFILIAL = :P_CDFILIAL AND CDLOJA = :P_CDLOJA AND "
    "NRJUNMESA = :P_NRJUNMESA AND IDTIPOHIST = 'L' AND IDOPERACAO = :P_IDOPERACAO ORDER BY NRMESA");

// The undone group's row, locked as the undo locks it: an undo still running holds it until it
// ends. SQLite's write lock is taken when the transaction begins.
const QString LockGroupSelect = QStringLiteral(
    "SELECT NRJUNMESA FROM JUNCAOMESA%1 WHERE CDFILIAL = :P_CDFILIAL AND CDLOJA = :P_CDLOJA "
    "AND NRJUNMESA = :P_NRJUNMESA%2");
const DialectTexts LockUndoneGroup {
    .oracle = LockGroupSelect.arg(QString(), QStringLiteral(" FOR UPDATE")),
    .mssql = LockGroupSelect.arg(QStringLiteral(" WITH (UPDLOCK, ROWLOCK)"), QString()),
    .postgresql = LockGroupSelect.arg(QString(), QStringLiteral(" FOR UPDATE")),
    .sqlite = LockGroupSelect.arg(QString(), QString()),
};

const QString OperationLoggedQuery
    = QStringLiteral("SELECT COUNT(*) FROM LOGCONTROLEACESSO WHERE OPERATIONID = :P_OPERATIONID");

// Waits between the attempts of an audit write, so that a short outage (a server restart, a
// dropped network) is ridden out before the entry goes to the outbox; no new attempt starts once
// the budget is spent, however long each attempt took.
constexpr unsigned long RetryDelaysMs[] = {250, 750, 1500, 1500};
constexpr qint64 RetryBudgetMs = 4000;

const QString WriteContext = QStringLiteral("Não foi possível gravar o registro de auditoria");

// The columns are NOT NULL, and Qt binds a null text as NULL.
QString nonNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

QString selectAuditEntries(QStringView top, QStringView limit)
{
    return QStringLiteral("SELECT %1NRSEQLOG, DTHRLOG, CDFILIAL, CDLOJA, CDCAIXA, CDOPERACAO, "
                          "CDOPERADOR, NMOPERADOR, VRPARAMETRO, DSMOTIVO, DSDETALHE "
                          "FROM LOGCONTROLEACESSO WHERE CDFILIAL = :P_CDFILIAL AND "
                          "CDLOJA = :P_CDLOJA ORDER BY NRSEQLOG DESC%2")
        .arg(top, limit);
}

const DialectTexts adqLogControleAcesso = {
    selectAuditEntries(u"", u" FETCH FIRST :P_LIMITE ROWS ONLY"),
    selectAuditEntries(u"TOP (:P_LIMITE) ", u""),
    selectAuditEntries(u"", u" LIMIT :P_LIMITE"),
    selectAuditEntries(u"", u" LIMIT :P_LIMITE"),
};

QDateTime storedTime(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    const QString text = value.toString();
    const QDateTime exact = QDateTime::fromString(text, StampFormat);
    return exact.isValid() ? exact : QDateTime::fromString(text, Qt::ISODate);
}

AuditEntry entryAt(const QSqlQuery &row)
{
    const auto text = [&row](int column) { return row.value(column).toString(); };
    return {{storedTime(row.value(1)), text(2), text(3), text(4), text(5), text(6), text(7),
             text(8), text(9), text(10)},
            row.value(0).toLongLong()};
}

QList<AuditEntry> readEntries(AdoConnection &connection, const QString &CDFILIAL,
                              const QString &CDLOJA, int limit)
{
    AdoQuery query(connection, adqLogControleAcesso.forDialect(connection.dialect()));
    query.setParameter(QStringLiteral("P_CDFILIAL"), CDFILIAL);
    query.setParameter(QStringLiteral("P_CDLOJA"), CDLOJA);
    query.setParameter(QStringLiteral("P_LIMITE"), limit);
    query.open();
    QList<AuditEntry> entries;
    while (query.cursor().next())
        entries.append(entryAt(query.cursor()));
    return entries;
}

// A text cut to what its column holds, never inside a character's surrogate pair.
QString fitted(const QSqlRecord &columns, const QString &column, const QString &text)
{
    const int length = columns.field(column).length();
    if (length <= 0 || text.size() <= length)
        return nonNull(text);
    qsizetype cut = length;
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut);
}

bool operationLogged(AdoConnection &connection, const QUuid &operationId)
{
    AdoQuery query(connection, OperationLoggedQuery);
    query.setParameter(QStringLiteral("P_OPERATIONID"), operationId.toString(QUuid::WithoutBraces));
    query.open();
    const bool logged = query.cursor().next() && query.cursor().value(0).toLongLong() > 0;
    query.close();
    return logged;
}

void insertEntry(AdoConnection &connection, const PendingAuditEntry &entry,
                 const QSqlRecord &columns, bool withOperation)
{
    const Dialect dialect = connection.dialect();
    AdoCommand insert(connection,
                      withOperation ? acmInsLogControleAcesso.forDialect(dialect)
                                    : InsertWithoutOperation.forDialect(dialect));
    const auto bind = [&](const char *column, const QString &text) {
        const QString name = QString::fromLatin1(column);
        insert.setParameter(QStringLiteral("P_") + name, fitted(columns, name, text));
    };
    insert.setParameter(QStringLiteral("P_DTHRLOG"), entry.DTHRLOG.toString(StampFormat));
    bind("CDFILIAL", entry.CDFILIAL);
    bind("CDLOJA", entry.CDLOJA);
    bind("CDCAIXA", entry.CDCAIXA);
    bind("CDOPERACAO", entry.CDOPERACAO);
    bind("CDOPERADOR", entry.CDOPERADOR);
    bind("NMOPERADOR", entry.NMOPERADOR);
    bind("VRPARAMETRO", entry.VRPARAMETRO);
    bind("DSMOTIVO", entry.DSMOTIVO);
    bind("DSDETALHE", entry.DSDETALHE);
    if (withOperation)
        insert.setParameter(QStringLiteral("P_OPERATIONID"),
                            entry.operationId.toString(QUuid::WithoutBraces));
    insert.execute();
}

// The log's columns as a query over it reports them (names and lengths), so that the look-up
// goes through the connection's statements and their recovery of a lost session. Once they hold
// the operation id they are kept for the session: no release takes a column away, and the
// look-up would cost a statement at every entry.
QSqlRecord logColumns(AdoConnection &connection)
{
    struct Known
    {
        const AdoConnection *connection = nullptr;
        quint64 session = 0;
        QSqlRecord columns;
    };
    static Known known;
    if (known.connection == &connection && known.session == connection.sessionsOpened())
        return known.columns;
    AdoQuery query(connection, LogColumnsQuery);
    query.open();
    const QSqlRecord columns = query.cursor().record();
    query.close();
    query.discard();
    if (columns.contains(QStringLiteral("OPERATIONID")))
        known = {&connection, connection.sessionsOpened(), columns};
    return columns;
}

// Writes the entry unless its operation already has one: the unique index on the operation id
// settles two terminals draining the same entry.
void insertOnce(AdoConnection &connection, const PendingAuditEntry &entry)
{
    const QSqlRecord columns = logColumns(connection);
    const bool withOperation = columns.contains(QStringLiteral("OPERATIONID"));
    if (withOperation && operationLogged(connection, entry.operationId))
        return;
    try {
        insertEntry(connection, entry, columns, withOperation);
    } catch (const DatabaseError &) {
        if (!withOperation || !operationLogged(connection, entry.operationId))
            throw;
    }
}

AuditOutbox outbox()
{
    return AuditOutbox(AuditOutbox::directoryFor(GetStringConexVek()));
}

bool hasOperationColumn(AdoConnection &connection, const QString &table)
{
    return connection.hasColumn(table, QStringLiteral("OPERATIONID"));
}

// The tables the entry's group write grouped; nothing when the database keeps no operation ids.
std::optional<QStringList> tablesOfOperation(AdoConnection &connection, const QUuid &operationId)
{
    QString sql;
    if (hasOperationColumn(connection, QStringLiteral("MESAJUNCAO")))
        sql = TablesOfOperation;
    else if (hasOperationColumn(connection, QStringLiteral("JUNCAOMESA")))
        sql = TablesOfOperationGroup;
    else
        return std::nullopt;
    AdoQuery query(connection, sql);
    query.setParameter(QStringLiteral("P_OPERATIONID"), operationId.toString(QUuid::WithoutBraces));
    return query.firstColumn();
}

// Looks again under the store's group-write lock, which waits for a write still running.
std::optional<QStringList> tablesOfEndedOperation(AdoConnection &connection,
                                                  const PendingAuditEntry &entry)
{
    connection.beginTrans();
    try {
        AdoCommand lock(connection, TakeGroupWriteLock);
        lock.setParameter(QStringLiteral("P_CDFILIAL"), entry.CDFILIAL);
        lock.setParameter(QStringLiteral("P_CDLOJA"), entry.CDLOJA);
        lock.execute();
        std::optional<QStringList> tables = tablesOfOperation(connection, entry.operationId);
        connection.rollbackTrans();
        return tables;
    } catch (...) {
        if (connection.inTransaction())
            connection.rollbackTrans();
        throw;
    }
}

void bindUndo(AdoStatement &statement, const PendingAuditEntry &entry)
{
    statement.setParameter(QStringLiteral("P_CDFILIAL"), entry.CDFILIAL);
    statement.setParameter(QStringLiteral("P_CDLOJA"), entry.CDLOJA);
    statement.setParameter(QStringLiteral("P_NRJUNMESA"), entry.undoneGroup);
}

QStringList tablesFreedBy(AdoConnection &connection, const PendingAuditEntry &entry)
{
    AdoQuery query(connection, TablesFreedByOperation);
    bindUndo(query, entry);
    query.setParameter(QStringLiteral("P_IDOPERACAO"),
                       entry.operationId.toString(QUuid::WithoutBraces));
    return query.firstColumn();
}

// Looks again under the group's row lock, which waits for an undo still running.
QStringList tablesFreedByEndedUndo(AdoConnection &connection, const PendingAuditEntry &entry)
{
    connection.beginTrans();
    try {
        AdoQuery lock(connection, LockUndoneGroup.forDialect(connection.dialect()));
        bindUndo(lock, entry);
        lock.open();
        lock.close();
        QStringList tables = tablesFreedBy(connection, entry);
        connection.rollbackTrans();
        return tables;
    } catch (...) {
        if (connection.inTransaction())
            connection.rollbackTrans();
        throw;
    }
}

// An undo's entry kept before its write: written, naming the tables it freed, when the write
// committed, else dropped.
bool settleUndo(AdoConnection &connection, PendingAuditEntry entry)
{
    QStringList freed = tablesFreedBy(connection, entry);
    if (freed.isEmpty())
        freed = tablesFreedByEndedUndo(connection, entry);
    if (freed.isEmpty())
        return false;
    entry.DSDETALHE = withFreedTables(entry.DSDETALHE, freed);
    insertOnce(connection, entry);
    return true;
}

// The detail names, of the tables the write was sent with, those it grouped, in list order.
PendingAuditEntry narrowedTo(PendingAuditEntry entry, const QStringList &grouped)
{
    if (entry.tableList.isEmpty())
        return entry;
    QString written;
    for (const QString &table : entry.tableList.split(u'_', Qt::SkipEmptyParts)) {
        if (grouped.contains(table))
            written += table + u'_';
    }
    const qsizetype at = entry.DSDETALHE.lastIndexOf(entry.tableList);
    if (at >= 0)
        entry.DSDETALHE.replace(at, entry.tableList.size(), written);
    return entry;
}

// An entry kept before its write: written when the write committed, else dropped. A database
// that keeps no operation ids cannot tell; the entry is written, so that none is lost.
bool settleAhead(AdoConnection &connection, const PendingAuditEntry &entry)
{
    if (!entry.undoneGroup.isEmpty())
        return settleUndo(connection, entry);
    std::optional<QStringList> tables = tablesOfOperation(connection, entry.operationId);
    if (tables && tables->isEmpty())
        tables = tablesOfEndedOperation(connection, entry);
    if (tables && tables->isEmpty())
        return false;
    insertOnce(connection, tables ? narrowedTo(entry, *tables) : entry);
    return true;
}

// Writes or drops one kept entry: 1 when it was written. One held by a write still running
// stays.
int drainEntry(const AuditOutbox &box, const PendingAuditEntry &listed)
{
    OutboxClaim claim;
    std::optional<PendingAuditEntry> entry = listed;
    if (listed.awaitsCommit && !(entry = box.claim(listed.operationId, claim)))
        return 0;
    bool logged = true;
    onFiscalConnection(WriteContext, [&](AdoConnection &connection) {
        if (entry->awaitsCommit)
            logged = settleAhead(connection, *entry);
        else
            insertOnce(connection, *entry);
    });
    box.remove(entry->operationId);
    return logged ? 1 : 0;
}

// A refusal of the entry itself (a trigger, a value the column cannot hold), not of a database
// that cannot be reached or is busy: writing it again would be refused again.
bool refusedForContent(const DatabaseError &error)
{
    static const QStringList transientClasses
        = {QStringLiteral("08"), QStringLiteral("40"), QStringLiteral("53"), QStringLiteral("57")};
    return error.fault() == Fault::Other && !error.outcomeUnknown()
        && !transientClasses.contains(error.nativeCode().left(2));
}

// Writes what the outbox holds, oldest first, until the database cannot be reached; an entry
// refused for its content is set aside and the others go on. Skips the entries of writes still
// running (this terminal's own among them).
int drainInto(const AuditOutbox &box)
{
    int written = 0;
    for (const PendingAuditEntry &entry : box.pending()) {
        try {
            written += drainEntry(box, entry);
        } catch (const DatabaseError &error) {
            if (!refusedForContent(error))
                throw;
            box.setAside(entry.operationId, error.message());
        }
    }
    return written;
}

PendingAuditEntry makeEntry(const QUuid &operationId, const QString &CDFILIAL,
                            const QString &CDCAIXA, const QString &CDOPERACAO,
                            const QString &CDOPERADOR, const QString &NMOPERADOR, int parameter,
                            const QString &reason, const QString &detail)
{
    return {{fiscalNow(), CDFILIAL, terminalStore().CDLOJA, CDCAIXA, CDOPERACAO, CDOPERADOR,
             NMOPERADOR, QString::number(parameter), reason, detail},
            operationId.isNull() ? QUuid::createUuid() : operationId,
            false,
            {},
            {}};
}

} // namespace

AuditWrite writeAuditEntry(const QUuid &operationId, const QString &CDFILIAL,
                           const QString &CDCAIXA, const QString &CDOPERACAO,
                           const QString &CDOPERADOR, const QString &NMOPERADOR, int parameter,
                           const QString &reason, const QString &detail, QString *pendingReason)
{
    const PendingAuditEntry entry = makeEntry(operationId, CDFILIAL, CDCAIXA, CDOPERACAO,
                                              CDOPERADOR, NMOPERADOR, parameter, reason, detail);
    QString failure;
    bool refused = false;
    QElapsedTimer elapsed;
    elapsed.start();
    for (std::size_t attempt = 0;; ++attempt) {
        try {
            // What waited goes first, so that the log keeps the order of the confirmations.
            drainAuditOutbox();
            onFiscalConnection(WriteContext,
                               [&](AdoConnection &connection) { insertOnce(connection, entry); });
            outbox().remove(entry.operationId);
            return AuditWrite::Written;
        } catch (const DatabaseError &e) {
            failure = e.message();
            refused = refusedForContent(e);
        }
        if (refused || attempt == std::size(RetryDelaysMs)
            || elapsed.elapsed() + qint64(RetryDelaysMs[attempt]) > RetryBudgetMs)
            break;
        pauseKeepingScreen(std::chrono::milliseconds(RetryDelaysMs[attempt]));
    }
    try {
        outbox().keep(entry);
        if (refused)
            outbox().setAside(entry.operationId, failure);
    } catch (const DatabaseError &e) {
        throw DatabaseError(failure + QStringLiteral(" O registro também ") + e.message() + u'.');
    }
    if (pendingReason)
        *pendingReason = failure;
    return refused ? AuditWrite::SetAside : AuditWrite::Pending;
}

QString auditNotice(AuditWrite outcome, const QString &reason)
{
    if (outcome == AuditWrite::SetAside)
        return QStringLiteral("o banco de dados recusou o registro de auditoria (%1); ele ficou "
                              "separado neste terminal e não será gravado: avise o suporte")
            .arg(reason);
    return QStringLiteral("o registro de auditoria ficou guardado neste terminal e será gravado "
                          "assim que o banco de dados responder (%1)")
        .arg(reason);
}

AuditIntent::AuditIntent(const QUuid &operationId, const QString &CDFILIAL, const QString &CDCAIXA,
                         const QString &CDOPERACAO, const QString &CDOPERADOR,
                         const QString &NMOPERADOR, int parameter, const QString &reason,
                         const QString &detail, const QString &tableList) noexcept
    : m_operationId(operationId)
{
    try {
        PendingAuditEntry entry = makeEntry(operationId, CDFILIAL, CDCAIXA, CDOPERACAO, CDOPERADOR,
                                            NMOPERADOR, parameter, reason, detail);
        entry.tableList = tableList;
        keep(std::move(entry));
    } catch (...) {
        // Kept nothing: the entry is written after the commit, as without an intent.
    }
}

AuditIntent AuditIntent::beforeUndo(const QUuid &operationId, const QString &CDFILIAL,
                                    const QString &CDCAIXA, const QString &CDOPERACAO,
                                    const QString &CDOPERADOR, const QString &NMOPERADOR,
                                    const QString &reason, const QString &detail,
                                    const QString &NRJUNMESA) noexcept
{
    AuditIntent intent;
    intent.m_operationId = operationId;
    try {
        PendingAuditEntry entry = makeEntry(operationId, CDFILIAL, CDCAIXA, CDOPERACAO, CDOPERADOR,
                                            NMOPERADOR, 0, reason, detail);
        entry.undoneGroup = NRJUNMESA;
        intent.keep(std::move(entry));
    } catch (...) {
        // Kept nothing, as above.
    }
    return intent;
}

void AuditIntent::keep(PendingAuditEntry entry) noexcept
{
    entry.awaitsCommit = true;
    try {
        m_claim = outbox().keepClaimed(entry);
    } catch (...) {
        // Kept nothing: the entry is written after the commit, as without an intent.
    }
}

void AuditIntent::settle() noexcept
{
    if (!m_claim.held())
        return;
    m_claim = {};
    PendingAuditEntry listed;
    listed.operationId = m_operationId;
    listed.awaitsCommit = true;
    try {
        drainEntry(outbox(), listed);
    } catch (...) {
        // The database cannot tell now: the entry waits for the next drain.
    }
}

QString withFreedTables(QString detail, const QStringList &tables)
{
    const qsizetype at = detail.lastIndexOf(FreedTablesSlot);
    return at < 0 ? detail
                  : detail.replace(at, FreedTablesSlot.size(), tables.join(QStringLiteral(", ")));
}

int drainAuditOutbox() noexcept
{
    try {
        const AuditOutbox box = outbox();
        return box.isEmpty() ? 0 : drainInto(box);
    } catch (...) {
        return 0; // the entries stay for the next attempt
    }
}

bool auditOutboxEmpty() noexcept
{
    try {
        return outbox().isEmpty();
    } catch (...) {
        return true;
    }
}

void LogControleAcessEntry(const QString &CDFILIAL, const QString &CDCAIXA,
                           const QString &CDOPERACAO, const QString &CDOPERADOR,
                           const QString &NMOPERADOR, int parameter, const QString &reason,
                           const QString &detail)
{
    writeAuditEntry(QUuid::createUuid(), CDFILIAL, CDCAIXA, CDOPERACAO, CDOPERADOR, NMOPERADOR,
                    parameter, reason, detail);
}

QList<AuditEntry> auditEntries(const QString &CDFILIAL, const QString &CDLOJA, int limit)
{
    QList<AuditEntry> entries;
    if (limit <= 0)
        return entries;
    onFiscalConnection(QStringLiteral("Não foi possível ler o registro de auditoria"),
                       [&](AdoConnection &connection) {
                           entries = readEntries(connection, CDFILIAL, CDLOJA, limit);
                       });
    return entries;
}

} // namespace juntamesa
