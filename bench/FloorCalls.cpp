/*
 * Sends the statements of each table-grouping operation straight to the database, with the values
 * filled in here, so that their bare cost can be measured. The constructor prepares the statements
 * once on a borrowed connection and the operations reuse them. criaJuncao and confirma put a fresh
 * id in m_operation before they call writeGroup, which reads it from there. confirma brackets that
 * write with an entry on disk and a row in the audit log, then hands the new group to renumera.
 * renumera works out the new seats in memory and passes them to one of two writers, chosen by
 * engine.
 */
#include "FloorCalls.h"

#include "server/Statements.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStandardPaths>
#include <QUuid>
#include <fcntl.h>
#include <set>
#include <stdexcept>
#include <unistd.h>

namespace juntamesa::bench {

namespace {

// The store under test must hold its data, the counter row included, under these two values.
const std::string Filial = "0001";
const std::string Loja = "01";
// The P_IDOPERACAO of every renumbering. It is fixed, unlike m_operation, which gets a new id for
// each group.
const std::string Operation = "5b0c1d2e-floor";

// The code generator's and the audit log's statements, as those units word them.
const auto AdvanceCounterSql = QStringLiteral(R"(UPDATE VEKPROXCODIGO
SET NRULTCODIGO = NRULTCODIGO + 1
WHERE CDFILIAL = :P_CDFILIAL AND CDLOJA = :P_CDLOJA AND CDCONTADOR = 'NRJUNMESA')");
// Has to run after AdvanceCounterSql and in the same transaction: the update keeps other writers
// off the row until the commit, so the number read is the one this transaction made.
const auto CurrentCounterSql = QStringLiteral(R"(SELECT NRULTCODIGO FROM VEKPROXCODIGO
WHERE CDFILIAL = :P_CDFILIAL AND CDLOJA = :P_CDLOJA AND CDCONTADOR = 'NRJUNMESA')");
const auto GroupTakenSql = QStringLiteral(R"(SELECT COUNT(*) FROM JUNCAOMESA
WHERE CDFILIAL = :P_CDFILIAL AND CDLOJA = :P_CDLOJA AND NRJUNMESA = :P_NRJUNMESA)");
const auto OperationLoggedSql
    = QStringLiteral("SELECT COUNT(*) FROM LOGCONTROLEACESSO WHERE OPERATIONID = :P_OPERATIONID");

// SQLite has no timestamp type and its CAST to one follows numeric rules, so '2025-01-02 20:00:00'
// would end up as 2025; there the text is bound as it is.
QString auditSql(bool sqlite)
{
    return QStringLiteral(
               "INSERT INTO LOGCONTROLEACESSO (DTHRLOG, CDFILIAL, CDLOJA, CDCAIXA, CDOPERACAO, "
               "CDOPERADOR, NMOPERADOR, VRPARAMETRO, DSMOTIVO, DSDETALHE, OPERATIONID) VALUES "
               "(%1, :P_CDFILIAL, :P_CDLOJA, :P_CDCAIXA, :P_CDOPERACAO, :P_CDOPERADOR, "
               ":P_NMOPERADOR, :P_VRPARAMETRO, :P_DSMOTIVO, :P_DSDETALHE, :P_OPERATIONID)")
        .arg(sqlite ? QStringLiteral(":P_DTHRLOG")
                    : QStringLiteral("CAST(:P_DTHRLOG AS TIMESTAMP)"));
}

// A rename or an unlink changes the folder, not the file, so flushing the file alone does not make
// its name durable. O_DIRECTORY makes the open fail if the path is anything but a folder.
void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0 || ::fsync(fd) != 0)
        throw std::runtime_error("a pasta do registro pendente não foi gravada");
    ::close(fd);
}

// The audit entry kept on the terminal's disk before the group write, as our fiscal layer keeps
// it: written whole and flushed, renamed into place, the folder flushed.
class KeptEntry
{
public:
    KeptEntry(const std::string &operation, const std::string &detail)
        : m_folder(QFile::encodeName(
            QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                .filePath(QStringLiteral("juntamesa/auditoria-piso"))))
        , m_path(m_folder + "/entrada.auditoria")
    {
        // A folder that could not be made shows up as a failed open below.
        QDir().mkpath(QFile::decodeName(m_folder));
        // Written under another name so that m_path holds either the earlier entry or the whole
        // new one, at no moment half of one. Both names are in one folder, which lets rename
        // replace the file in a single step.
        const QByteArray partial = m_path + ".gravando";
        const QByteArray bytes = QByteArray::fromStdString(
            R"({"OPERATIONID":")" + operation + R"(","CDOPERACAO":"AGR_MES","DSDETALHE":")" + detail
            + R"(","awaitsCommit":true})");
        const int fd = ::open(partial.constData(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        // A short write counts as a failure too, since the result is compared with the full
        // length.
        const bool kept = fd >= 0
            && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size()
            && ::fsync(fd) == 0;
        // Closing comes first in the condition so that the descriptor is released even when the
        // write failed. The || then stops before the rename unless write, flush and close all
        // succeeded, which leaves an earlier entry untouched.
        if ((fd >= 0 && ::close(fd) != 0) || !kept
            || ::rename(partial.constData(), m_path.constData()) != 0)
            throw std::runtime_error("o registro pendente não foi guardado");
        syncFolder(m_folder);
    }
    // Once the entry is in the log.
    void drop()
    {
        ::unlink(m_path.constData());
        // Without this flush the entry could be back after a power cut although its row is already
        // in the log.
        syncFolder(m_folder);
    }

private:
    // Declared before m_path because members are initialised in this order and m_path is built
    // from it.
    QByteArray m_folder;
    QByteArray m_path;
};

// Hexadecimal digits and hyphens, so the id can stand inside KeptEntry's JSON without escaping.
std::string newOperation()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

// Positions of columns in the rows that m_posicoes returns. They are tied to the select list of
// statements::adqPosicoesMesas: a column added or moved there shifts these numbers without any
// compile error.
enum Column { NRMESA = 3, NRVENDAREST = 4, NRLUGARMESA = 6, NRPESMESAVEN = 7, NRPRODCOMVEN = 8 };

} // namespace

// The connection is kept by reference and must outlive this object. Statements whose wording
// depends on the engine are settled here, so one object serves one engine.
FloorCalls::FloorCalls(NativeConnection &db) : m_db(db)
{
    const Dialect dialect = db.isSqlite() ? Dialect::SQLite : Dialect::PostgreSQL;
    m_mesaVen = db.prepare(statements::adqMesaVen);
    m_adiantamento = db.prepare(statements::adqAdiantamento);
    m_posicoes = db.prepare(statements::adqPosicoesMesas);
    m_advance = db.prepare(AdvanceCounterSql);
    m_current = db.prepare(CurrentCounterSql);
    m_taken = db.prepare(GroupTakenSql);
    m_lock = db.prepare(statements::takeGroupWriteLock);
    m_groupOfOperation = db.prepare(statements::groupOfOperation);
    m_recordOperation = db.prepare(statements::recordOperation);
    m_insJuncao = db.prepare(statements::acmInsJuncaoMesa);
    m_valMesaJun = db.prepare(statements::adqValMesaJun.forDialect(dialect));
    m_insMesaJuncao = db.prepare(statements::insertMembershipWithOperation);
    m_logged = db.prepare(OperationLoggedSql);
    m_audit = db.prepare(auditSql(db.isSqlite()));
    m_nrJuncao = db.prepare(statements::adqNrJuncao);
    m_mesas = db.prepare(statements::adqMesas);
    m_mark = db.prepare(statements::acmInsMesaRenumerada);
    m_updSeat = db.prepare(statements::acmUpdLugarJuncao);
    m_history = db.prepare(statements::acmInsHistLugar);
    // m_seatsAtOnce stays unprepared on SQLite, so writeSeatsInOneStatement must not be reached
    // there; renumera picks the other writer.
    if (!db.isSqlite())
        m_seatsAtOnce = db.prepare(statements::adqLugaresJuncaoPostgres);
}

long FloorCalls::retornaMesas()
{
    return m_db.read(m_mesaVen, valuesFor(m_mesaVen, {{"P_CDFILIAL", Filial}, {"P_CDLOJA", Loja}}))
        .rowCount();
}

bool FloorCalls::adiantamento(const std::string &table)
{
    const Values values = valuesFor(
        m_adiantamento, {{"P_CDFILIAL", Filial}, {"P_CDLOJA", Loja}, {"P_NRMESA", table}});
    return m_db.run(m_adiantamento, values, nullptr, true) > 0;
}

long FloorCalls::posicoesMesas(const std::string &group)
{
    return positions(group).rowCount();
}

DataPacket FloorCalls::positions(const std::string &group)
{
    return m_db.read(
        m_posicoes,
        valuesFor(m_posicoes,
                  {{"P_CDFILIAL", Filial}, {"P_CDLOJA", Loja}, {"P_NRJUNMESA", group}}));
}

std::string FloorCalls::criaJuncao(const std::string &list)
{
    m_operation = newOperation();
    return writeGroup(list);
}

// Under the store's group-write lock, after looking for a write of the same operation.
std::string FloorCalls::writeGroup(const std::string &list)
{
    const std::initializer_list<std::pair<const char *, std::string>> store
        = {{"P_CDFILIAL", Filial}, {"P_CDLOJA", Loja}};
    const std::initializer_list<std::pair<const char *, std::string>> operation
        = {{"P_CDFILIAL", Filial}, {"P_CDLOJA", Loja}, {"P_OPERATIONID", m_operation}};
    // BEGIN IMMEDIATE takes SQLite's write lock at once. A plain BEGIN would wait for the first
    // write, and a transaction that has already read can be refused the lock at that point.
    m_db.exec(m_db.isSqlite() ? "BEGIN IMMEDIATE" : "BEGIN");
    m_db.run(m_lock, valuesFor(m_lock, store));
    Rows before;
    m_db.run(m_groupOfOperation, valuesFor(m_groupOfOperation, operation), &before);
    // Advance first, read after: with 41 stored, the update makes it 42 and the query returns 42,
    // which becomes the group. Read first, and two writers could both see 41.
    m_db.run(m_advance, valuesFor(m_advance, store));
    Rows counter;
    m_db.run(m_current, valuesFor(m_current, store), &counter);
    std::string group = counter.at(0).at(0);
    m_db.run(
        m_taken,
        valuesFor(m_taken, {{"P_CDFILIAL", Filial}, {"P_CDLOJA", Loja}, {"P_NRJUNMESA", group}}));
    m_db.run(m_insJuncao,
             valuesFor(m_insJuncao,
                       {{"P_CDFILIAL", Filial}, {"P_CDLOJA", Loja}, {"P_NRJUNMESA", group}}));
    m_db.run(m_recordOperation,
             valuesFor(m_recordOperation,
                       {{"P_CDFILIAL", Filial},
                        {"P_CDLOJA", Loja},
                        {"P_NRJUNMESA", group},
                        {"P_OPERATIONID", m_operation}}));
    Rows matching;
    m_db.run(
        m_valMesaJun,
        valuesFor(m_valMesaJun, {{"P_CDFILIAL", Filial}, {"P_CDLOJA", Loja}, {"P_NRMESA", list}}),
        &matching);
    // A table may come back in more than one row. insert reports true for the first sighting
    // alone, so rows for 11, 12 and 11 write two memberships, not three.
    std::set<std::string> seen;
    for (const auto &row : matching) {
        if (seen.insert(row.at(0)).second)
            m_db.run(m_insMesaJuncao,
                     valuesFor(m_insMesaJuncao,
                               {{"P_CDFILIAL", Filial},
                                {"P_CDLOJA", Loja},
                                {"P_NRJUNMESA", group},
                                {"P_NRMESA", row.at(0)},
                                {"P_OPERATIONID", m_operation}}));
    }
    // The advanced counter, the group, its operation id and its tables become visible to other
    // connections together, here.
    m_db.exec("COMMIT");
    return group;
}

// The lead table's people count, then one seat more for each further table and old seat; the
// changes written in one transaction with their history, as the screen writes them.
long FloorCalls::renumera(const std::string &group, const std::vector<std::string> &selection)
{
    const DataPacket rows = positions(group);
    // Leaves before BEGIN, so no transaction is open on this path.
    if (rows.isEmpty())
        return 0;
    const auto text = [&](int row, Column column) { return fieldText(rows.value(row, column)); };
    // The first row decides the lead table, so the query's order matters: the lead's rows have to
    // come first, and rows with the same table and seat have to be neighbours, because just the
    // last key is remembered.
    const QString lead = text(0, NRMESA);
    QStringList chosen;
    for (const std::string &table : selection)
        chosen.append(QString::fromStdString(table));
    QString lastKey;
    int seat = 0;
    QList<SeatChange> changes;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString table = text(r, NRMESA);
        if (table == lead) {
            // Numbering goes on from this count: with 4 people at the lead, rows of table 11 at
            // seats 1, 1 and 2 get 5, 5 and 6. Text that is not a number gives 0, and the next
            // seat is then 1.
            seat = text(r, NRPESMESAVEN).toInt();
            continue;
        }
        const QString key = table + u'_' + text(r, NRLUGARMESA);
        if (key != lastKey) {
            ++seat;
            lastKey = key;
        }
        // Tables left out of the selection have still used up their numbers above. With 4 people
        // at the lead and two seats at an unchosen table 11, the first seat of table 12 becomes 7,
        // not 5.
        if (chosen.contains(table))
            changes.append({table, text(r, NRVENDAREST), text(r, NRPRODCOMVEN),
                            text(r, NRLUGARMESA), seatText(seat)});
    }
    m_db.exec(m_db.isSqlite() ? "BEGIN IMMEDIATE" : "BEGIN");
    // Both writers expect the transaction to be open already, and both return how many changes
    // took effect, which may be fewer than were asked for.
    const long written = m_db.isSqlite() ? writeSeatsOneByOne(group, chosen, changes)
                                         : writeSeatsInOneStatement(group, chosen, changes);
    m_db.exec("COMMIT");
    return written;
}

long FloorCalls::writeSeatsOneByOne(const std::string &group, const QStringList &tables,
                                    const QList<SeatChange> &changes)
{
    // Tables for which the mark wrote a row. A table without one has none of its seats changed
    // below.
    QSet<QString> marked;
    for (const QString &table : tables) {
        if (m_db.run(m_mark,
                     valuesFor(m_mark,
                               {{"P_CDFILIAL", Filial},
                                {"P_CDLOJA", Loja},
                                {"P_NRJUNMESA", group},
                                {"P_NRMESA", table.toStdString()},
                                {"P_IDOPERACAO", Operation}}))
            > 0)
            marked.insert(table);
    }
    long written = 0;
    for (const SeatChange &change : changes) {
        if (!marked.contains(change.NRMESA))
            continue;
        const std::initializer_list<std::pair<const char *, std::string>> seat
            = {{"P_CDFILIAL", Filial},
               {"P_CDLOJA", Loja},
               {"P_NRJUNMESA", group},
               {"P_NRMESA", change.NRMESA.toStdString()},
               {"P_NRVENDAREST", change.NRVENDAREST.toStdString()},
               {"P_NRPRODCOMVEN", change.NRPRODCOMVEN.toStdString()},
               {"P_NRLUGARMESA", change.NRLUGARMESA.toStdString()},
               {"P_NRLUGARMESAnovo", change.NRLUGARMESAnovo.toStdString()},
               {"P_IDTIPOHIST", "J"},
               {"P_IDOPERACAO", Operation}};
        // History follows a seat that did change: when the update touches no row, no history is
        // written and the count stays.
        if (m_db.run(m_updSeat, valuesFor(m_updSeat, seat)) > 0) {
            m_db.run(m_history, valuesFor(m_history, seat));
            ++written;
        }
    }
    return written;
}

long FloorCalls::writeSeatsInOneStatement(const std::string &group, const QStringList &tables,
                                          const QList<SeatChange> &changes)
{
    // The key names have to match those the SQL in statements::adqLugaresJuncaoPostgres reads, so
    // change them together.
    QJsonArray seats;
    for (const SeatChange &change : changes)
        seats.append(QJsonObject {{QStringLiteral("nrmesa"), change.NRMESA},
                                  {QStringLiteral("nrvendarest"), change.NRVENDAREST},
                                  {QStringLiteral("nrprodcomven"), change.NRPRODCOMVEN},
                                  {QStringLiteral("nrlugarmesa"), change.NRLUGARMESA},
                                  {QStringLiteral("nrlugarmesanovo"), change.NRLUGARMESAnovo}});
    const auto json = [](const auto &value) {
        return QJsonDocument(value).toJson(QJsonDocument::Compact).toStdString();
    };
    const DataPacket left
        = m_db.read(m_seatsAtOnce,
                    valuesFor(m_seatsAtOnce,
                              {{"P_LUGARES", json(seats)},
                               {"P_MESAS", json(QJsonArray::fromStringList(tables))},
                               {"P_CDFILIAL", Filial},
                               {"P_CDLOJA", Loja},
                               {"P_NRJUNMESA", group},
                               {"P_IDOPERACAO", Operation}}));
    // Rows that come back are counted as changes that did not take: 5 changes with 2 rows returned
    // give 3, and no rows means that all were written.
    return long(changes.size()) - left.rowCount();
}

void FloorCalls::confirma(const std::string &list, const std::vector<std::string> &selection)
{
    m_operation = newOperation();
    // On disk before the group is written. KeptEntry has no destructor that removes the file, so
    // an exception from the group write or the audit insert leaves the entry in its folder.
    KeptEntry kept(m_operation, "Mesas agrupadas " + list);
    const std::string group = writeGroup(list);
    m_db.run(m_logged, valuesFor(m_logged, {{"P_OPERATIONID", m_operation}}));
    // writeGroup has committed by now, so this row is not part of the group's transaction; the
    // entry on disk covers the gap between the two.
    m_db.run(m_audit,
             valuesFor(m_audit,
                       {{"P_DTHRLOG", "2025-01-02 20:00:00"},
                        {"P_CDFILIAL", Filial},
                        {"P_CDLOJA", Loja},
                        {"P_CDCAIXA", "001"},
                        {"P_CDOPERACAO", "AGR_MES"},
                        {"P_CDOPERADOR", "0042"},
                        {"P_NMOPERADOR", "João Conceição"},
                        {"P_VRPARAMETRO", "0"},
                        {"P_DSMOTIVO", "Agrupamento de mesas"},
                        {"P_DSDETALHE", "Mesas agrupadas " + list},
                        {"P_OPERATIONID", m_operation}}));
    // Dropped any earlier, a stop in between would leave a group with neither a kept entry nor a
    // log row.
    kept.drop();
    const Values store = valuesFor(m_nrJuncao, {{"P_CDFILIAL", Filial}, {"P_CDLOJA", Loja}});
    m_db.read(m_nrJuncao, store);
    m_db.read(m_mesas, valuesFor(m_mesas, {{"P_CDFILIAL", Filial}, {"P_CDLOJA", Loja}}));
    // Opens a transaction of its own, so the group stays even if the renumbering throws.
    renumera(group, selection);
}

} // namespace juntamesa::bench
