/*
 * Steps SQLite's own prepared statements to fill a data packet, test for a row or run a command.
 * Each call builds an EngineRun, which starts the time limit, takes the prepared statement from
 * the connection's StatementCache (preparing it on first use), binds the parameters, and resets
 * the statement when it goes out of scope. Columns can be described only after the first step,
 * because that step may re-prepare the statement and shows the storage class of untyped columns.
 * RepeatedText then turns each row's cells into packet values. Every engine error leaves through
 * EngineRun::fail.
 */
#include "platform/SqlitePacketReader.h"

#include "platform/AdoConnection.h"
#include "platform/AdoStatement.h"
#include "platform/SqliteEngine.h"

#include <QDateTime>
#include <QSqlError>
#include <algorithm>
#include <atomic>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace juntamesa {

namespace {

// One switch for the whole process, whatever the connection; atomic, so that any thread may flip
// it. It is read when a statement is about to run, so a run already under way is not affected.
std::atomic<bool> engineStatements {true};

// The value types Qt's driver gives a column: by its declared type, or else by the storage
// class of its first row's value (none when there is no row).
QMetaType declaredType(const char *declaration)
{
    // A column that is an expression has no declaration; the null pointer becomes an empty array
    // and the caller falls back on the stored type.
    const QByteArray type = QByteArray(declaration).toLower();
    if (type.isEmpty())
        return {};
    if (type == "integer" || type == "int")
        return QMetaType(QMetaType::Int);
    // Only numeric is matched by its beginning, so NUMERIC(10,2) gives Double, while the other
    // names must match whole: VARCHAR(20) and BIGINT both fall through to text.
    if (type == "double" || type == "float" || type == "real" || type.startsWith("numeric"))
        return QMetaType(QMetaType::Double);
    if (type == "blob")
        return QMetaType(QMetaType::QByteArray);
    if (type == "boolean" || type == "bool")
        return QMetaType(QMetaType::Bool);
    return QMetaType(QMetaType::QString);
}

QMetaType storedType(sqlite3_stmt *statement, int column)
{
    // Needs a current row, and must come before any read that converts the value, since SQLite
    // leaves the type undefined after a conversion.
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QMetaType(QMetaType::Int);
    case SQLITE_FLOAT:
        return QMetaType(QMetaType::Double);
    case SQLITE_BLOB:
        return QMetaType(QMetaType::QByteArray);
    case SQLITE_TEXT:
        return QMetaType(QMetaType::QString);
    default:
        return {};
    }
}

// Text that is not valid UTF-8 (written by another program) is decoded as the engine decodes
// it for Qt's driver; U+FFFD in valid text costs only the second reading.
QString textOf(sqlite3_stmt *statement, int column)
{
    const auto *utf8 = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    QString text = QString::fromUtf8(utf8, sqlite3_column_bytes(statement, column));
    if (!text.contains(QChar::ReplacementCharacter))
        return text;
    // This call may convert the value in place and so invalidate the UTF-8 pointer; text already
    // holds its own copy. The byte count is asked for after the conversion and halved into UTF-16
    // units: 6 bytes are 3 characters.
    const auto *utf16 = static_cast<const QChar *>(sqlite3_column_text16(statement, column));
    return QString(utf16, sqlite3_column_bytes16(statement, column) / qsizetype(sizeof(QChar)));
}

QVariant valueOf(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, column)),
                          sqlite3_column_bytes(statement, column));
    case SQLITE_NULL:
        // A null that still carries the string type, not an invalid variant.
        return QVariant(QMetaType::fromType<QString>());
    default:
        return textOf(statement, column);
    }
}

// Qt 6's QVariant::isNull() does not look into the string or byte array it holds, so a null
// QString inside a variant has to be asked itself. Without this it would be bound as empty text
// instead of NULL; an empty but non-null string still goes as text.
bool isNullValue(const QVariant &value)
{
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString *>(value.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(value.constData())->isNull();
    default:
        return false;
    }
}

bool hasSurrogate(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSurrogate(); });
}

// Text goes to the engine as UTF-8, the file's own encoding, so that it is not translated again
// at every comparison; text with a surrogate (perhaps a lone one) as Qt's driver binds it, so
// that the engine stores the very same bytes.
int bindText(sqlite3_stmt *statement, int index, const QString &text)
{
    // A lone surrogate has no UTF-8 form, and toUtf8() would replace it. The length is in bytes,
    // two per UTF-16 unit.
    if (hasSurrogate(text))
        return sqlite3_bind_text16(statement, index, text.utf16(),
                                   int(text.size() * qsizetype(sizeof(QChar))), SQLITE_TRANSIENT);
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes the engine copy the bytes during the call; utf8 is gone when this
    // function returns, long before the statement is stepped.
    return sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()),
                             SQLITE_TRANSIENT);
}

// Values take the engine types Qt's driver gives them.
int bindValue(sqlite3_stmt *statement, int index, const QVariant &value)
{
    if (isNullValue(value))
        return sqlite3_bind_null(statement, index);
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()),
                                 SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(statement, index, value.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, index, value.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    case QMetaType::QDateTime:
        return bindText(statement, index, value.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime:
        return bindText(statement, index, value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
    default:
        // Types without a case of their own end here as text, an unsigned 64-bit number among
        // them.
        return bindText(statement, index, value.toString());
    }
}

struct Column
{
    QString name;
    QMetaType declared; // not valid when the column declares no type
};

// A statement prepared on the session, with what does not change between its executions.
struct Prepared
{
    // A plain pointer that Prepared neither frees nor counts: copies share it, and StatementCache
    // finalizes it once it has been added.
    sqlite3_stmt *statement = nullptr;
    QStringList parameters; // by index from 1, without the colon
    QList<Column> columns;
    int describedAt = -1; // the engine's count of re-preparations when the columns were read

    void describe()
    {
        columns.clear();
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            columns.append({QString::fromUtf8(sqlite3_column_name(statement, i)).remove(u'"'),
                            declaredType(sqlite3_column_decltype(statement, i))});
        }
        // The last argument, 0, reads the counter without clearing it, so that described() can
        // compare it later and notice a re-preparation after a schema change.
        describedAt = sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_REPREPARE, 0);
    }
};

// The statements of one session, keyed by their exact SQL text: two texts that differ by a space
// are prepared twice. Nothing is evicted, so texts with values written into them would pile up.
// The map's elements keep their address when others are added, which lets an EngineRun hold a
// Prepared pointer. The statements must be finalized before their session is closed.
class StatementCache : public AdoConnection::SessionState
{
public:
    explicit StatementCache(sqlite3 *session) : m_session(session) { }
    ~StatementCache() override
    {
        for (auto &[sql, prepared] : m_prepared)
            sqlite3_finalize(prepared.statement);
    }
    StatementCache(const StatementCache &) = delete;
    StatementCache &operator=(const StatementCache &) = delete;

    sqlite3 *session() const { return m_session; }
    Prepared *find(const QString &sql)
    {
        const auto found = m_prepared.find(sql);
        return found == m_prepared.end() ? nullptr : &found->second;
    }
    Prepared &add(const QString &sql, Prepared prepared)
    {
        // Replacing an entry would not finalize the statement it held; call this only after find()
        // has returned null.
        return m_prepared.insert_or_assign(sql, std::move(prepared)).first->second;
    }

private:
    sqlite3 *m_session;
    std::unordered_map<QString, Prepared> m_prepared;
};

// The cache lives in the connection's session state and is created on first use. The cast also
// yields null for a state of another kind, which is then replaced.
StatementCache &cacheOf(AdoConnection &connection)
{
    if (auto *cache = dynamic_cast<StatementCache *>(connection.sessionState()))
        return *cache;
    sqlite3 *session = nativeSqlite(connection.database());
    if (!session)
        throw DatabaseError(QStringLiteral("A conexão com o banco de dados não está ativa."));
    auto cache = std::make_unique<StatementCache>(session);
    // Taken before the move: the object stays where it is when its unique_ptr changes hands.
    StatementCache &result = *cache;
    connection.setSessionState(std::move(cache));
    return result;
}

// The statement's own timeout wins when it is above zero; with 0 and a connection limit of 30
// seconds the result is 30.
std::chrono::seconds limitOf(AdoStatement &statement)
{
    return statement.timeout().count() > 0 ? statement.timeout()
                                           : statement.connection().waitLimit();
}

// One execution of a statement, under its time limit from before its preparation, as Qt's
// driver runs it: preparing takes the tables' locks.
class EngineRun
{
public:
    // The watch is already running when the body starts, so preparing and binding count against
    // the limit too. Two runs of the same SQL on one connection must not overlap, as both would
    // step the same cached statement.
    explicit EngineRun(AdoStatement &query)
        : m_connection(query.connection())
        , m_limit(settled(query))
        , m_watch(&m_connection.watchdog(), m_limit)
    {
        StatementCache &cache = cacheOf(m_connection);
        m_session = cache.session();
        m_prepared = cache.find(query.sql());
        if (!m_prepared)
            m_prepared = &cache.add(query.sql(), prepare(query.sql()));
        bind(query);
    }
    // The reset ends the statement's read and makes it ready for its next run; it keeps the
    // bindings, so these are cleared apart, which frees the copied texts and blobs. The reset's
    // return code only repeats an error that next() has already raised.
    ~EngineRun()
    {
        sqlite3_reset(m_prepared->statement);
        sqlite3_clear_bindings(m_prepared->statement);
    }
    EngineRun(const EngineRun &) = delete;
    EngineRun &operator=(const EngineRun &) = delete;

    bool next()
    {
        // Do not call again once this has returned false: stepping a finished statement makes
        // SQLite start it over, which would run a write twice.
        const int code = sqlite3_step(m_prepared->statement);
        if (code == SQLITE_ROW)
            return true;
        if (code != SQLITE_DONE)
            fail("Unable to fetch row", code);
        return false;
    }

    // The columns of this execution; hasRow tells whether next() found one.
    QList<FieldDef> described(bool hasRow, const ProviderOptions &options)
    {
        sqlite3_stmt *statement = m_prepared->statement;
        // The step may have re-prepared the statement because another connection changed the
        // schema; the cached columns are then out of date and are read again.
        if (m_prepared->describedAt
            != sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_REPREPARE, 0))
            m_prepared->describe();
        QList<FieldDef> fields;
        fields.reserve(m_prepared->columns.size());
        for (int i = 0; i < m_prepared->columns.size(); ++i) {
            const Column &column = m_prepared->columns.at(i);
            // COUNT(*) declares no type: with a row it takes that row's storage class, here Int;
            // without one the type stays invalid.
            const QMetaType type = column.declared.isValid() ? column.declared
                : hasRow                                     ? storedType(statement, i)
                                                             : QMetaType();
            fields.append(describedField(column.name, type, 0, options));
        }
        return fields;
    }

    QVariant value(int column) const { return valueOf(m_prepared->statement, column); }

    // The rows the execution's write changed, as Qt's driver counts them.
    int changes() const { return sqlite3_changes(m_session); }

    // The text of a column as UTF-8, or nullopt when its value is not text.
    std::optional<std::string_view> text(int column) const
    {
        // The view points into the engine's memory and holds only until the next step, reset or
        // converting read of this column.
        sqlite3_stmt *statement = m_prepared->statement;
        if (sqlite3_column_type(statement, column) != SQLITE_TEXT)
            return std::nullopt;
        const auto *utf8 = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
        return std::string_view(utf8, size_t(sqlite3_column_bytes(statement, column)));
    }

private:
    static std::chrono::seconds settled(AdoStatement &query)
    {
        // Runs inside the initializer list, so that the cancel is settled before the new watch is
        // built.
        query.connection().settleCancel();
        return limitOf(query);
    }

    Prepared prepare(const QString &sql)
    {
        const QByteArray text = sql.toUtf8();
        Prepared prepared;
        const char *tail = nullptr;
        // The persistent flag tells SQLite that the statement will be kept for long and reused.
        const int code = sqlite3_prepare_v3(m_session, text.constData(), int(text.size()),
                                            SQLITE_PREPARE_PERSISTENT, &prepared.statement, &tail);
        if (code != SQLITE_OK)
            fail("Unable to execute statement", code);
        // The tail is what follows the first statement. "SELECT 1; " passes, as only blanks
        // remain; "SELECT 1; SELECT 2" is refused. The statement is finalized first because fail()
        // throws and no cache owns it yet.
        if (tail && !QByteArray(tail).trimmed().isEmpty()) {
            sqlite3_finalize(prepared.statement);
            fail("Unable to execute multiple statements at a time", SQLITE_MISUSE);
        }
        for (int i = 1; i <= sqlite3_bind_parameter_count(prepared.statement); ++i) {
            const char *name = sqlite3_bind_parameter_name(prepared.statement, i);
            // Skips the prefix character, as in ":name". A bare "?" has no name and is kept as an
            // empty one, so that the list's positions still match the engine's indexes.
            prepared.parameters.append(name ? QString::fromUtf8(name + 1) : QString());
        }
        prepared.describe();
        return prepared;
    }

    void bind(const AdoStatement &query)
    {
        for (int i = 0; i < m_prepared->parameters.size(); ++i) {
            const QString &name = m_prepared->parameters.at(i);
            const QVariant value = name.isEmpty() ? QVariant() : query.parameter(name);
            // The list counts from 0 and the engine from 1. A nameless parameter gets an invalid
            // variant, which is bound as NULL.
            const int code = bindValue(m_prepared->statement, i + 1, value);
            if (code != SQLITE_OK)
                fail("Unable to bind parameters", code);
        }
    }

    [[noreturn]] void fail(const char *driverText, int code)
    {
        const QSqlError error(QString::fromLatin1(driverText),
                              QString::fromUtf8(sqlite3_errmsg(m_session)),
                              QSqlError::StatementError, QString::number(code));
        m_connection.fail(error, m_watch, m_limit);
    }

    AdoConnection &m_connection;
    // Members are initialized in this order, and m_watch needs m_limit. On the way out the
    // destructor's body resets the statement before m_watch is destroyed.
    std::chrono::seconds m_limit;
    QueryWatchdog::Watch m_watch;
    sqlite3 *m_session = nullptr;
    Prepared *m_prepared = nullptr;
};

// A column's text that repeats the row before's (the branch, the store, a group's number) shares
// that row's value instead of decoding and allocating it again.
class RepeatedText
{
public:
    explicit RepeatedText(int columns) : m_last(columns) { }

    QVariant value(const EngineRun &read, int column, FieldType type)
    {
        // For the texts 0001, 0001, 0002 the value is built twice and shared once. A cell that is
        // not text goes straight through and leaves the remembered text as it was.
        const std::optional<std::string_view> text = read.text(column);
        if (!text)
            return packetValue(read.value(column), type);
        Last &last = m_last[column];
        // The validity test covers the first text of a column: an empty one would otherwise equal
        // the still empty bytes and return an invalid value. The bytes are copied before
        // read.value(), which may convert the text and end the view.
        if (!last.value.isValid() || last.bytes != *text) {
            last.bytes.assign(*text);
            last.value = packetValue(read.value(column), type);
        }
        return last.value;
    }

private:
    struct Last
    {
        std::string bytes;
        QVariant value;
    };
    std::vector<Last> m_last;
};

} // namespace

DataPacket readSqlitePacket(AdoQuery &query, const ProviderOptions &options)
{
    // The packet and the run are created inside the lambda, so that a repeated attempt starts
    // again from no rows.
    return query.connection().retryingLostSession([&] {
        EngineRun read(query);
        bool hasRow = read.next();
        DataPacket packet(packetFields(read.described(hasRow, options), options));
        const int columns = packet.columnCount();
        RepeatedText repeated(columns);
        for (; hasRow; hasRow = read.next()) {
            QList<QVariant> values;
            values.reserve(columns);
            for (int i = 0; i < columns; ++i)
                values.append(repeated.value(read, i, packet.fields().at(i).type));
            packet.appendRow(std::move(values));
        }
        return packet;
    });
}

bool sqliteFindsRow(AdoQuery &query)
{
    // A single step is enough; the temporary run is destroyed as the lambda returns, which resets
    // the statement with the other rows unread.
    return query.connection().retryingLostSession([&] { return EngineRun(query).next(); });
}

int sqliteExecute(AdoCommand &command)
{
    EngineRun run(command);
    // Steps to the end, since a command may also return rows; the count is read only after the
    // last step. Unlike the reads, this is not wrapped in retryingLostSession.
    while (run.next()) { }
    return run.changes();
}

bool runsOnEngine(const AdoStatement &statement)
{
    return statement.dialect() == Dialect::SQLite && engineStatements.load();
}

void setEngineStatements(bool on)
{
    engineStatements.store(on);
}

} // namespace juntamesa
