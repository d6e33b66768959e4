/*
 * Replaces store 0001/01 with a generated one for load tests. synthesizeStore picks a BulkLoader
 * for the database, opens one transaction, empties the store, drops the secondary indexes, loads
 * the tables and builds the indexes again before the commit. The loader works on the native handle
 * of the same connection that AdoConnection uses, so statements sent either way share that
 * transaction. The values are computed from row numbers, not drawn at random, so the same count
 * gives the same store and later steps can work out the keys of earlier ones.
 */
#include "cli/Synth.h"

#include "cli/Progress.h"
#include "db/DbSchema.h"
#include "platform/AdoConnection.h"
#include "platform/DatabaseError.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>
#include <array>
#include <charconv>
#include <libpq-fe.h>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <string_view>

namespace juntamesa {

namespace {

constexpr int TableCount = 400;
// occupiedTable puts the last of these at 59 * 6 + 1 = 355. Above 67 the numbers would pass
// TableCount and name tables that loadTables does not create.
constexpr int OccupiedCount = 60;
constexpr int ItemsPerOpenSale = 25;
// Items 1 to 13 go on ticket A and the other 12 on ticket B.
constexpr int ItemsOnFirstTicket = 13;
// Closed sales spread over three years before the open ones.
constexpr long long HistoryStart = 1641207600; // 2022-01-03 11:00:00
// Kept as long long because closedSale multiplies it by the row number: for sale 1,000,000 the
// product is about 9.5e13, far beyond 32 bits.
constexpr long long HistorySpan = 3LL * 365 * 24 * 3600;

using Field = std::optional<std::string_view>; // nullopt is NULL

// Bulk rows into one table at a time, inside the loader's one transaction.
class BulkLoader
{
public:
    virtual ~BulkLoader() = default;
    virtual void exec(const char *sql) = 0;
    // count must equal the number of names in columns and of fields in each row. The order is
    // begin, rows, end, with no exec in between, because a PostgreSQL connection in COPY mode
    // takes no other command.
    virtual void begin(std::string_view table, std::string_view columns, int count) = 0;
    virtual void end() = 0;

    // The fields only borrow their text, often from temporaries that die at the end of the
    // caller's statement. writeRow must therefore use or copy the text before it returns.
    void row(std::initializer_list<Field> fields)
    {
        writeRow(fields);
        m_progress->step();
    }
    void setProgress(Progress &progress) { m_progress = &progress; }
    Progress &progress() { return *m_progress; }

private:
    virtual void writeRow(std::initializer_list<Field> fields) = 0;

    // Not owned, so a Progress passed in must outlive the loading. The silent default lets row
    // count steps even when none was set.
    Progress *m_progress = &silentProgress();
};

class SqliteLoader : public BulkLoader
{
public:
    explicit SqliteLoader(sqlite3 *db) : m_db(db) { }
    // Releases the statement that a failed row leaves behind; finalizing a null statement does
    // nothing.
    ~SqliteLoader() override { sqlite3_finalize(m_insert); }

    void exec(const char *sql) override
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail();
    }
    void begin(std::string_view table, std::string_view columns, int count) override
    {
        // Builds one placeholder for each column: a count of 3 gives "VALUES (?,?,?)".
        std::string sql
            = "INSERT INTO " + std::string(table) + " (" + std::string(columns) + ") VALUES (?";
        for (int i = 1; i < count; ++i)
            sql += ",?";
        sql += ')';
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &m_insert, nullptr) != SQLITE_OK)
            fail();
    }
    void writeRow(std::initializer_list<Field> fields) override
    {
        // SQLite numbers its parameters from 1, so the index is raised before it is used.
        int index = 0;
        for (const Field &field : fields) {
            ++index;
            if (field)
                sqlite3_bind_text(m_insert, index, field->data(), int(field->size()),
                                  SQLITE_STATIC);
            else
                sqlite3_bind_null(m_insert, index);
        }
        // SQLITE_STATIC makes SQLite read the caller's text without a copy, which works because
        // the row is stepped before writeRow returns.
        if (sqlite3_step(m_insert) != SQLITE_DONE)
            fail();
        // Makes the statement ready for the next row. The old bindings stay until then, but each
        // row binds all its fields again.
        sqlite3_reset(m_insert);
    }
    void end() override
    {
        // Must run before the next begin, which overwrites m_insert with a new statement.
        sqlite3_finalize(m_insert);
        m_insert = nullptr;
    }

private:
    [[noreturn]] void fail() { throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db))); }

    sqlite3 *m_db;
    sqlite3_stmt *m_insert = nullptr;
};

// COPY in text format, sent in large chunks.
class PostgresLoader : public BulkLoader
{
public:
    explicit PostgresLoader(PGconn *db) : m_db(db) { }

    void exec(const char *sql) override
    {
        // The unique_ptr clears the result on each way out, including the throw in fail.
        const std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(m_db, sql), PQclear);
        if (PQresultStatus(result.get()) != PGRES_COMMAND_OK
            && PQresultStatus(result.get()) != PGRES_TUPLES_OK)
            fail();
    }
    void begin(std::string_view table, std::string_view columns, int) override
    {
        const std::string sql
            = "COPY " + std::string(table) + " (" + std::string(columns) + ") FROM STDIN";
        const std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(m_db, sql.c_str()),
                                                                   PQclear);
        if (PQresultStatus(result.get()) != PGRES_COPY_IN)
            fail();
    }
    void writeRow(std::initializer_list<Field> fields) override
    {
        bool first = true;
        for (const Field &field : fields) {
            if (!first)
                m_buffer += '\t';
            first = false;
            // In COPY text format \N stands for NULL, while an empty field would be loaded as an
            // empty string.
            if (field)
                m_buffer += *field; // the generated texts hold no tab, newline or backslash
            else
                m_buffer += "\\N";
        }
        m_buffer += '\n';
        // Sends the rows in pieces of about 1 MiB, which bounds the memory used and keeps the size
        // within the int that libpq takes.
        if (m_buffer.size() > (1 << 20))
            flush();
    }
    void end() override
    {
        // The rest of the buffer has to go out before the end of the data is announced, or the
        // last rows would be lost.
        flush();
        if (PQputCopyEnd(m_db, nullptr) != 1)
            fail();
        // Sending rows only hands them over; an error in the data, such as a duplicate key, shows
        // in this result.
        const std::unique_ptr<PGresult, decltype(&PQclear)> result(PQgetResult(m_db), PQclear);
        if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
            fail();
        // libpq regards the command as finished only when PQgetResult returns null.
        while (PGresult *rest = PQgetResult(m_db))
            PQclear(rest);
    }

private:
    void flush()
    {
        if (!m_buffer.empty() && PQputCopyData(m_db, m_buffer.data(), int(m_buffer.size())) != 1)
            fail();
        m_buffer.clear();
    }
    [[noreturn]] void fail() { throw DatabaseError(QString::fromUtf8(PQerrorMessage(m_db))); }

    PGconn *m_db;
    std::string m_buffer;
};

std::unique_ptr<BulkLoader> loaderFor(AdoConnection &connection)
{
    // Qt hands out the driver's native connection pointer inside a QVariant, and its type name
    // tells which database it is. The loader borrows that pointer, so the connection must stay
    // open while the loader is in use.
    const QVariant handle = connection.database().driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return std::make_unique<SqliteLoader>(*static_cast<sqlite3 *const *>(handle.constData()));
    // libpq's connection type is named pg_conn; Qt reports the struct's name.
    if (qstrcmp(handle.typeName(), "pg_conn*") == 0 || qstrcmp(handle.typeName(), "PGconn*") == 0)
        return std::make_unique<PostgresLoader>(*static_cast<PGconn *const *>(handle.constData()));
    throw DatabaseError(QStringLiteral("A carga sintética só existe para SQLite e PostgreSQL."));
}

// A number as zero-padded decimal text of a fixed width, kept in a small buffer of its own.
class Digits
{
public:
    // Built from the prefix rather than assigned it: g++ 12 at -O3 warns falsely (-Wrestrict)
    // about std::string::assign from a string_view.
    Digits(long long value, int width, std::string_view prefix = {}) : m_text(prefix)
    {
        // A long long takes at most 20 characters with its sign, so to_chars cannot run out of
        // room.
        std::array<char, 24> raw {};
        auto *const end = std::to_chars(raw.data(), raw.data() + raw.size(), value).ptr;
        const int length = int(end - raw.data());
        // The width covers the digits alone, without the prefix: (1, 9, "9") gives "9000000001"
        // and (7, 4) gives "0007". A number longer than the width is kept whole.
        m_text.append(std::size_t(std::max(0, width - length)), '0');
        m_text.append(raw.data(), std::size_t(length));
    }
    // The view points into m_text and is valid only while this object lives.
    operator std::string_view() const { return m_text; }
    operator Field() const { return std::string_view(m_text); }
    const std::string &text() const { return m_text; }

private:
    std::string m_text;
};

// "YYYY-MM-DD HH:MM:SS" of seconds since 1970 (UTC), by the civil-from-days algorithm.
std::string timestamp(long long seconds)
{
    // Expects seconds that are not negative, because division rounds towards zero. For 1641207600
    // it gives day 18995 and 39600 seconds, which is 11:00:00.
    const long long days = seconds / 86400;
    const long long daySeconds = seconds % 86400;
    // Years are counted from 1 March here, so that the leap day comes last. Day 18995 becomes z
    // 738463, era 5, doe 7978, yoe 21 and doy 308; then mp is 10, day 3 and month 1.
    const long long z = days + 719468;
    const long long era = z / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year before, hence the added 1: 21 + 5 * 400
    // + 1 = 2022.
    const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    return Digits(year, 4).text() + '-' + Digits(month, 2).text() + '-' + Digits(day, 2).text()
        + ' ' + Digits(daySeconds / 3600, 2).text() + ':' + Digits(daySeconds / 60 % 60, 2).text()
        + ':' + Digits(daySeconds % 60, 2).text();
}

constexpr std::string_view Filial = "0001";
constexpr std::string_view Loja = "01";

int occupiedTable(int index)
{
    // Each sixth table is occupied: 1, 7, 13 and so on. loadTables tests the same rule in reverse,
    // so the two must change together.
    return index * 6 + 1;
}

bool hasAdvancePayment(int index)
{
    // True for indices 5, 17, 29, 41 and 53, one in each twelve, which is the OccupiedCount / 12
    // that loadTillMovements announces.
    return index % 12 == 5;
}

// Occupied indices 44 to 53 form the groups {44,45} {46,47,48} {49,50} {51,52,53}.
int groupOf(int index)
{
    // The range is tested before the array is read; 0 means that the table is in no group.
    static constexpr std::array<int, 10> groups {1, 1, 2, 2, 2, 3, 3, 4, 4, 4};
    return index >= 44 && index < 54 ? groups[std::size_t(index - 44)] : 0;
}

void clearStore(AdoConnection &connection)
{
    // Only the rows of store 0001/01 are deleted, so other stores in the same database keep
    // theirs.
    for (const char *table : {"MESAJUNCAO", "JUNCAOMESA", "ITCOMANDAVEN", "COMANDAVEN", "VENDAREST",
                              "MESA", "VEKPROXCODIGO", "LOJA"})
        connection.execute(
            QStringLiteral("DELETE FROM %1 WHERE CDFILIAL = '0001' AND CDLOJA = '01'")
                .arg(QLatin1StringView(table)));
    // The movements are keyed by branch and till, without a CDLOJA, so the whole branch is
    // cleared.
    connection.execute(QStringLiteral("DELETE FROM MOVCAIXAMOB WHERE CDFILIAL = '0001'"));
}

void loadTables(BulkLoader &loader)
{
    loader.progress().stage(QStringLiteral("Mesas"), TableCount);
    loader.exec("INSERT INTO LOJA (CDFILIAL, CDLOJA, NMLOJA, NRMESAPADRAO) "
                "VALUES ('0001', '01', 'Restaurante Sintético', '0400')");
    loader.begin("MESA", "CDFILIAL,CDLOJA,NRMESA,NMMESA,IDSTMESAAUX", 5);
    for (int table = 1; table <= TableCount; ++table) {
        const Digits number(table, 4);
        const Digits name(table, 4, "Mesa ");
        // The inverse of occupiedTable: table 7 gives index 1 and is occupied, while table 361
        // gives index 60 and is free.
        const bool occupied = (table - 1) % 6 == 0 && (table - 1) / 6 < OccupiedCount;
        loader.row({Filial, Loja, number, name, occupied ? "O" : "L"});
    }
    loader.end();
}

void loadOpenSales(BulkLoader &loader, long long openedAt)
{
    // Each occupied table has 1 sale, 2 tickets and 25 items, so 60 * 28 = 1680 rows. The rest are
    // the groups and their 10 tables, which loadGroups writes within this same stage.
    loader.progress().stage(QStringLiteral("Vendas abertas e agrupamentos"),
                            OccupiedCount * (3 + ItemsPerOpenSale) + SynthGroupCount + 10);
    const std::string opened = timestamp(openedAt);
    loader.begin("VENDAREST", "CDFILIAL,CDLOJA,NRVENDAREST,NRMESA,DTHRABERMESA,NRPESMESAVEN", 6);
    // The leading 9 keeps open sales apart from closed ones, which are numbered from 0000000001.
    // The tickets and items below build the same number again to refer to their sale.
    for (int k = 0; k < OccupiedCount; ++k)
        loader.row({Filial, Loja, Digits(k + 1, 9, "9"), Digits(occupiedTable(k), 4), opened, "4"});
    loader.end();
    loader.begin("COMANDAVEN", "CDFILIAL,CDLOJA,NRCOMANDA,NRVENDAREST,DSCOMANDA", 5);
    for (int k = 0; k < OccupiedCount; ++k) {
        const Digits table(occupiedTable(k), 4);
        const Digits sale(k + 1, 9, "9");
        const std::string lead = (k % 3 == 2 ? "PKR " : "RES MESA ") + table.text();
        loader.row({Filial, Loja, Digits(occupiedTable(k), 4, "M").text() + 'A', sale, lead});
        loader.row({Filial, Loja, Digits(occupiedTable(k), 4, "M").text() + 'B', sale,
                    "BAR MESA " + table.text()});
    }
    loader.end();
    loader.begin("ITCOMANDAVEN",
                 "CDFILIAL,CDLOJA,NRCOMANDA,NRPRODCOMVEN,NRVENDAREST,NRLUGARMESA,"
                 "CDPRODUTO",
                 7);
    for (int k = 0; k < OccupiedCount; ++k) {
        const Digits sale(k + 1, 9, "9");
        for (int item = 1; item <= ItemsPerOpenSale; ++item) {
            // Repeats the ticket numbers written above, so that each item belongs to an existing
            // ticket: for table 7, item 13 goes on M0007A and item 14 on M0007B.
            const std::string ticket = Digits(occupiedTable(k), 4, "M").text()
                + (item <= ItemsOnFirstTicket ? 'A' : 'B');
            // Seats go round from 1 to 4: item 1 sits at 02 and item 4 at 01. Products are spread
            // by the factor 37, so item 1 is P0038 and item 25 is P0426.
            loader.row({Filial, Loja, ticket, Digits(item, 3), sale, Digits(item % 4 + 1, 2),
                        Digits(item * 37 % 500 + 1, 4, "P")});
        }
    }
    loader.end();
}

void loadGroups(BulkLoader &loader)
{
    loader.begin("JUNCAOMESA", "CDFILIAL,CDLOJA,NRJUNMESA", 3);
    for (int group = 1; group <= SynthGroupCount; ++group)
        loader.row({Filial, Loja, Digits(group, 1)});
    loader.end();
    loader.begin("MESAJUNCAO", "CDFILIAL,CDLOJA,NRJUNMESA,NRMESA", 4);
    for (int k = 0; k < OccupiedCount; ++k) {
        // Must use the same group numbers as the rows written above, 1 to SynthGroupCount.
        if (groupOf(k) > 0)
            loader.row({Filial, Loja, Digits(groupOf(k), 1), Digits(occupiedTable(k), 4)});
    }
    loader.end();
    // The counter holds 4, the highest number that groupOf gives; a change to the groups has to
    // change it too.
    loader.exec("INSERT INTO VEKPROXCODIGO (CDFILIAL, CDLOJA, CDCONTADOR, NRULTCODIGO) "
                "VALUES ('0001', '01', 'NRJUNMESA', 4)");
}

struct ClosedSale
{
    Digits number;
    Digits table;
    std::string opened;
    std::string closed;
};

ClosedSale closedSale(int i, int count)
{
    // Multiplying before dividing spreads the openings evenly over the span: with i at half of
    // count, the sale opens halfway through. count cannot be 0 here, since the callers' loops then
    // do not run.
    const long long opened = HistoryStart + HistorySpan * i / count;
    // 7919 shares no factor with 400, so 400 sales in a row visit each table once: sale 0 is at
    // 0001 and sale 1 at 0320. The LL is needed because the product leaves the int range beyond
    // about 271,000 sales. A sale closes 45 to 104 minutes after it opened.
    return {Digits(i + 1, 10), Digits(i * 7919LL % TableCount + 1, 4), timestamp(opened),
            timestamp(opened + 2700 + i % 60 * 60)};
}

void loadHistory(BulkLoader &loader, int count)
{
    // Sales, tickets and items are written in three passes because a loader holds only one table
    // open at a time. The later passes compute the keys again from i and do not store them.
    loader.progress().stage(QStringLiteral("Vendas fechadas"), count);
    loader.begin("VENDAREST",
                 "CDFILIAL,CDLOJA,NRVENDAREST,NRMESA,DTHRABERMESA,DTHRFECHMESA,NRPESMESAVEN", 7);
    for (int i = 0; i < count; ++i) {
        const ClosedSale sale = closedSale(i, count);
        loader.row({Filial, Loja, sale.number, sale.table, sale.opened, sale.closed,
                    Digits(i % 6 + 1, 1)});
    }
    loader.end();
    loader.progress().stage(QStringLiteral("Comandas fechadas"), 3LL * count);
    loader.begin("COMANDAVEN", "CDFILIAL,CDLOJA,NRCOMANDA,NRVENDAREST,DSCOMANDA", 5);
    for (int i = 0; i < count; ++i) {
        const Digits sale(i + 1, 10);
        // The same formula as in closedSale, so the ticket text names the table of its sale.
        const Digits table(i * 7919LL % TableCount + 1, 4);
        // Ticket numbers run on without gaps across sales: sale index 1 has C000000003 to
        // C000000005.
        for (int t = 0; t < 3; ++t)
            loader.row({Filial, Loja, Digits(3LL * i + t, 9, "C"), sale,
                        (t == 0 ? "RES MESA " : "MESA ") + table.text()});
    }
    loader.end();
    loader.progress().stage(QStringLiteral("Itens fechados"), 6LL * count);
    loader.begin("ITCOMANDAVEN",
                 "CDFILIAL,CDLOJA,NRCOMANDA,NRPRODCOMVEN,NRVENDAREST,NRLUGARMESA,"
                 "CDPRODUTO",
                 7);
    for (int i = 0; i < count; ++i) {
        const Digits sale(i + 1, 10);
        for (int t = 0; t < 3; ++t) {
            // Must match the number given to the ticket in the pass above.
            const Digits ticket(3LL * i + t, 9, "C");
            // Item numbers start again at 1 on each ticket, so an item is told apart by its ticket
            // as well as its number.
            for (int item = 1; item <= 2; ++item)
                loader.row({Filial, Loja, ticket, Digits(item, 3), sale, Digits(item, 2),
                            Digits((i + t * 2 + item) % 500 + 1, 4, "P")});
        }
    }
    loader.end();
}

void loadTillMovements(BulkLoader &loader, int count)
{
    // One movement for each twentieth closed sale, rounded up: 21 sales give two, at i = 0 and i =
    // 20. The five advance payments are added to that.
    loader.progress().stage(QStringLiteral("Movimentos de caixa"),
                            (count + 19) / 20 + OccupiedCount / 12);
    loader.begin("MOVCAIXAMOB",
                 "CDFILIAL,CDCAIXA,NRSEQMOVMOB,NRVENDAREST,VRMOVIMENTO,DTHRMOVIMENTO", 6);
    int sequence = 0;
    for (int i = 0; i < count; i += 20) {
        // Depends only on i and count, so the movement gets exactly the number and closing time
        // that loadHistory wrote.
        const ClosedSale sale = closedSale(i, count);
        loader.row({Filial, "001", Digits(++sequence, 1), sale.number, "85.50", sale.closed});
    }
    // Half an hour after the open sales began, since synthesizeStore opens them 1800 seconds past
    // the span.
    const std::string now = timestamp(HistoryStart + HistorySpan + 3600);
    for (int k = 0; k < OccupiedCount; ++k) {
        if (hasAdvancePayment(k))
            loader.row({Filial, "001", Digits(++sequence, 1), Digits(k + 1, 9, "9"), "50.00", now});
    }
    loader.end();
}

// The loaded tables' secondary indexes are built once after the load, from the schema script.
void dropSecondaryIndexes(AdoConnection &connection)
{
    const bool sqlite = connection.dialect() == Dialect::SQLite;
    QSqlQuery query(connection.database());
    // Indexes behind primary keys and unique constraints are left out, because neither database
    // lets them be dropped on their own. In SQLite they have no SQL text; in PostgreSQL they carry
    // the name of their constraint.
    query.exec(sqlite ? QStringLiteral(
                   "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL AND "
                   "tbl_name IN ('VENDAREST', 'COMANDAVEN', 'ITCOMANDAVEN', 'MOVCAIXAMOB')")
                      : QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = "
                                       "current_schema() AND tablename IN ('vendarest', "
                                       "'comandaven', 'itcomandaven', 'movcaixamob') AND indexname "
                                       "NOT IN (SELECT conname FROM pg_constraint)"));
    // The names are gathered and the query finished before the first drop, as SQLite refuses to
    // drop an index while a read is still open on the connection.
    QStringList names;
    while (query.next())
        names.append(query.value(0).toString());
    query.finish();
    for (const QString &name : std::as_const(names))
        connection.execute(QStringLiteral("DROP INDEX ") + name);
}

} // namespace

void synthesizeStore(AdoConnection &connection, int closedSales, Progress &progress)
{
    // A million sales take longer to load than a cashier's call may wait.
    connection.setWaitLimit(std::chrono::hours(1));
    // Done before the transaction, so a database without tables has them before clearStore deletes
    // from them.
    if (!hasSchema(connection))
        createSchema(connection);
    std::unique_ptr<BulkLoader> loader = loaderFor(connection);
    loader->setProgress(progress);
    const bool sqlite = connection.dialect() == Dialect::SQLite;
    // Set for the session before the transaction starts. A negative cache size is in KiB, so this
    // is 256 MiB; on PostgreSQL the larger memory serves the index builds.
    loader->exec(sqlite ? "PRAGMA cache_size = -262144"
                        : "SET maintenance_work_mem = '512MB'; SET client_min_messages = warning");
    // IMMEDIATE takes SQLite's write lock at once, so a busy database is noticed here and not
    // midway through the deletes.
    loader->exec(sqlite ? "BEGIN IMMEDIATE" : "BEGIN");
    try {
        // Old rows go before the new ones come, since both use the same keys. The indexes are
        // dropped before the large loads, which then need not update them row by row.
        clearStore(connection);
        dropSecondaryIndexes(connection);
        loadTables(*loader);
        loadOpenSales(*loader, HistoryStart + HistorySpan + 1800);
        loadGroups(*loader);
        loadHistory(*loader, closedSales);
        loadTillMovements(*loader, closedSales);
        progress.stage(QStringLiteral("Índices"), 0);
        // Builds the dropped indexes again while the transaction is still open, so other
        // connections never see the store without them.
        createSchema(connection);
        loader->exec("COMMIT");
    } catch (...) {
        // Ends the progress line first, so that an error printed by the caller starts on a line of
        // its own. Both databases undo dropped indexes as well as rows, so the rollback brings the
        // previous store back.
        progress.finish();
        loader->exec("ROLLBACK");
        throw;
    }
    progress.stage(QStringLiteral("Estatísticas"), 0);
    // Runs after the commit, so that the query planner gets statistics of the new rows.
    loader->exec("ANALYZE");
    progress.finish();
}

void synthesizeStore(AdoConnection &connection, int closedSales)
{
    synthesizeStore(connection, closedSales, silentProgress());
}

QStringList synthFreeOccupiedTables(int count)
{
    QStringList tables;
    // Returns fewer than count when the tables run out: 14 of the 60 are grouped or have an
    // advance payment, which leaves 46. The list starts 0001, 0007, 0013, 0019, 0025 and then
    // skips 0031.
    for (int k = 0; tables.size() < count && k < OccupiedCount; ++k) {
        if (groupOf(k) == 0 && !hasAdvancePayment(k))
            tables.append(QStringLiteral("%1").arg(occupiedTable(k), 4, 10, QLatin1Char('0')));
    }
    return tables;
}

} // namespace juntamesa
