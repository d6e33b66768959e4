/*
 * Runs SQL straight through sqlite3 or libpq behind one interface, with the engine picked from the
 * connection string's provider. A statement is first prepared: its named placeholders become
 * positional ones and the engine's subclass files it under an integer id. valuesFor then lays the
 * named values out in placeholder order, and run or read executes the statement by that id as
 * often as wanted. Both engines bind parameters as text, and read keeps a description of the
 * columns per id so that it is built once. Failures reported by an engine's status codes leave as
 * std::runtime_error carrying its own message.
 */
#include "NativeConnection.h"

#include "platform/AdoStatement.h"
#include "platform/ConnectionString.h"

#include <QDateTime>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <stdexcept>

namespace juntamesa::bench {

namespace {

// The exception copies the text, so callers may pass a message buffer that belongs to the engine's
// connection.
[[noreturn]] void fail(const char *what)
{
    throw std::runtime_error(what);
}

// The column's kind and width from its declared SQL type, as the engines' Qt drivers read it.
FieldDef declaredField(const char *name, QByteArray declared)
{
    // SQLite has no declared type for an expression such as COUNT(*). The null pointer then
    // becomes an empty array, no branch matches and the field keeps its default kind.
    declared = declared.toUpper();
    FieldDef field {QString::fromUtf8(name)};
    // These are substring tests and the first match wins, so BIGINT and SMALLINT are Integer too,
    // and NUMERIC(10,2) is Float.
    if (declared.contains("INT"))
        field.type = FieldType::Integer;
    else if (declared.contains("REAL") || declared.contains("FLOA") || declared.contains("DOUB")
             || declared.contains("NUMERIC") || declared.contains("DECIMAL"))
        field.type = FieldType::Float;
    else if (declared.contains("TIMESTAMP") || declared.contains("DATETIME"))
        field.type = FieldType::DateTime;
    else if (declared.contains("CHAR")) {
        const qsizetype open = declared.indexOf('(');
        if (open > 0)
            field.width = declared.mid(open + 1).toInt();
    }
    return field;
}

// A value read as text, brought to its column's kind.
QVariant valueOf(const FieldDef &field, const char *text, int length)
{
    // The numeric cases ignore length and stop at the first character that doesn't fit, so text
    // must be zero-terminated, as both engines deliver it. SQL NULL must be handled before this
    // call. The Boolean case expects PostgreSQL's text form, 't' or 'f'.
    switch (field.type) {
    case FieldType::Integer:
        return int(std::strtol(text, nullptr, 10));
    case FieldType::LargeInt:
        return qlonglong(std::strtoll(text, nullptr, 10));
    case FieldType::Float:
        return std::strtod(text, nullptr);
    case FieldType::Boolean:
        return *text == 't';
    case FieldType::DateTime:
        return QDateTime::fromString(QString::fromLatin1(text, length), Qt::ISODateWithMs);
    default:
        return QString::fromUtf8(text, length);
    }
}

// A statement's id is its index in both m_statements and m_fields, which grow together in
// prepareText. The connection owns the prepared statements until it is destroyed.
class SqliteConnection : public NativeConnection
{
public:
    explicit SqliteConnection(const QString &path)
    {
        // Without SQLITE_OPEN_CREATE a missing file is an error instead of a new, empty database.
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr)
            != SQLITE_OK)
            fail(sqlite3_errmsg(m_db));
        // A call that meets another connection's lock retries for up to 10 seconds before it fails
        // as busy.
        sqlite3_busy_timeout(m_db, 10000);
        // As our connections: the schema's foreign keys checked at every write.
        exec("PRAGMA foreign_keys = ON");
    }
    ~SqliteConnection() override
    {
        // Statements go first, because sqlite3_close refuses to close a connection that still has
        // unfinalized ones.
        for (sqlite3_stmt *statement : m_statements)
            sqlite3_finalize(statement);
        sqlite3_close(m_db);
    }

    bool isSqlite() const override { return true; }
    void exec(const char *sql) override
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(sqlite3_errmsg(m_db));
    }
    long run(const NativeStatement &statement, const Values &values, Rows *rows,
             bool firstRowOnly) override
    {
        sqlite3_stmt *s = bound(statement, values);
        long count = 0;
        int step;
        while ((step = sqlite3_step(s)) == SQLITE_ROW) {
            ++count;
            readRow(s, rows);
            if (firstRowOnly)
                break;
        }
        // SQLITE_ROW is a good ending too: it is what step still holds when firstRowOnly left the
        // loop early.
        if (step != SQLITE_ROW && step != SQLITE_DONE)
            fail(sqlite3_errmsg(m_db));
        // A statement without result columns is taken as a write, and its count comes from
        // sqlite3_changes because the loop saw no rows.
        const bool write = sqlite3_column_count(s) == 0;
        // The reset ends the execution, which may have stopped at its first row, and makes the
        // statement ready for new values; SQLite rejects binding to one that is still running.
        sqlite3_reset(s);
        return write ? long(sqlite3_changes(m_db)) : count;
    }

    DataPacket read(const NativeStatement &statement, const Values &values) override
    {
        sqlite3_stmt *s = bound(statement, values);
        DataPacket packet(describe(statement.id, s));
        const QList<FieldDef> &fields = packet.fields();
        int step;
        while ((step = sqlite3_step(s)) == SQLITE_ROW) {
            QList<QVariant> row;
            row.reserve(fields.size());
            for (int c = 0; c < fields.size(); ++c)
                row.append(columnValue(s, c, fields[c]));
            packet.appendRow(std::move(row));
        }
        if (step != SQLITE_DONE)
            fail(sqlite3_errmsg(m_db));
        sqlite3_reset(s);
        return packet;
    }

protected:
    int prepareText(const std::string &sql, int) override
    {
        sqlite3_stmt *statement = nullptr;
        // The persistent flag tells SQLite that the statement will be kept and reused. The
        // parameter count goes unused, since SQLite understands '?' and counts the placeholders
        // itself.
        if (sqlite3_prepare_v3(m_db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement,
                               nullptr)
            != SQLITE_OK)
            fail(sqlite3_errmsg(m_db));
        m_statements.push_back(statement);
        // An empty list marks the statement as not yet described; describe fills it on the first
        // read.
        m_fields.emplace_back();
        return int(m_statements.size() - 1);
    }

private:
    sqlite3_stmt *bound(const NativeStatement &statement, const Values &values)
    {
        sqlite3_stmt *s = m_statements.at(std::size_t(statement.id));
        // SQLite numbers parameters from 1. SQLITE_STATIC makes it keep pointers into values
        // instead of copying, so values must stay alive and unchanged until the caller has
        // finished stepping.
        for (std::size_t i = 0; i < values.size(); ++i)
            sqlite3_bind_text(s, int(i + 1), values[i].data(), int(values[i].size()),
                              SQLITE_STATIC);
        return s;
    }

    // The returned reference points into m_fields, so preparing another statement may invalidate
    // it.
    const QList<FieldDef> &describe(int id, sqlite3_stmt *s)
    {
        QList<FieldDef> &fields = m_fields.at(std::size_t(id));
        if (fields.isEmpty()) {
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                fields.append(
                    declaredField(sqlite3_column_name(s, c), sqlite3_column_decltype(s, c)));
        }
        return fields;
    }

    static QVariant columnValue(sqlite3_stmt *s, int c, const FieldDef &field)
    {
        // SQLite types each value, not the column, so the stored type is checked against the
        // declared kind. Where they differ the value goes through its text: an integer 3 in a
        // NUMERIC column is read as "3" and becomes 3.0. The type must be asked for before the
        // text, because the conversion makes a later answer undefined.
        switch (sqlite3_column_type(s, c)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            if (field.type == FieldType::Integer)
                return int(sqlite3_column_int64(s, c));
            break;
        case SQLITE_FLOAT:
            if (field.type == FieldType::Float)
                return sqlite3_column_double(s, c);
            break;
        default:
            break;
        }
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(s, c));
        // The byte count is taken after the conversion to text, so it is the length of the UTF-8
        // form.
        return valueOf(field, text, sqlite3_column_bytes(s, c));
    }

    static void readRow(sqlite3_stmt *s, Rows *rows)
    {
        const int columns = sqlite3_column_count(s);
        if (rows)
            rows->emplace_back();
        for (int c = 0; c < columns; ++c) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(s, c));
            // SQL NULL arrives as a null pointer, from which a std::string can't be built; it is
            // stored as empty text, so the two look alike in rows.
            if (rows)
                rows->back().emplace_back(text ? text : "");
        }
    }

    sqlite3 *m_db = nullptr;
    std::vector<sqlite3_stmt *> m_statements;
    std::vector<QList<FieldDef>> m_fields;
};

std::string pgConnInfo(const ConnectionString &text)
{
    auto quoted = [](const QString &value) {
        QString escaped = value;
        // Backslashes are doubled first; the other way round, the backslash put before a quote
        // would be doubled as well and the quote would end the value. So a'b becomes 'a\'b'. The
        // outer quotes also let a value be empty or hold spaces.
        escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
        return u'\'' + escaped + u'\'';
    };
    // All five values go into one arg call, so a %1 inside a password is not taken for a
    // placeholder.
    const QString info = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 password=%5")
                             .arg(quoted(text.valueOr(u"Host", QStringLiteral("127.0.0.1"))),
                                  quoted(text.valueOr(u"Port", QStringLiteral("5432"))),
                                  quoted(text.valueOr(u"Database", QStringLiteral("postgres"))),
                                  quoted(text.valueOr(u"User ID", QStringLiteral("postgres"))),
                                  quoted(text.valueOr(u"Password", {})));
    return info.toStdString();
}

// An id is both the server-side name of the prepared statement ("0", "1" and so on) and the index
// used in m_fields.
class PostgresConnection : public NativeConnection
{
public:
    explicit PostgresConnection(const ConnectionString &text)
        : m_db(PQconnectdb(pgConnInfo(text).c_str()))
    {
        if (PQstatus(m_db) != CONNECTION_OK)
            fail(PQerrorMessage(m_db));
    }
    ~PostgresConnection() override { PQfinish(m_db); }

    bool isSqlite() const override { return false; }
    void exec(const char *sql) override
    {
        PGresult *result = PQexec(m_db, sql);
        const ExecStatusType status = PQresultStatus(result);
        PQclear(result);
        // The message belongs to the connection, not to the result, so it can still be read after
        // PQclear. Rows that a query returns are accepted and dropped.
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            fail(PQerrorMessage(m_db));
    }
    long run(const NativeStatement &statement, const Values &values, Rows *rows,
             bool firstRowOnly) override
    {
        PGresult *result = execute(statement, values);
        const ExecStatusType status = PQresultStatus(result);
        // PQcmdTuples gives the changed rows as text, "3" for three, and an empty string for
        // commands that count none, which atol turns into 0. With firstRowOnly the whole result
        // has still been fetched; only the reading stops after one row.
        const long count = status == PGRES_COMMAND_OK ? std::atol(PQcmdTuples(result))
                                                      : readRows(result, rows, firstRowOnly);
        PQclear(result);
        return count;
    }

    DataPacket read(const NativeStatement &statement, const Values &values) override
    {
        PGresult *result = execute(statement, values);
        DataPacket packet(describe(statement.id, result));
        const QList<FieldDef> &fields = packet.fields();
        const int count = PQntuples(result);
        packet.reserve(count);
        for (int r = 0; r < count; ++r) {
            QList<QVariant> row;
            row.reserve(fields.size());
            for (int c = 0; c < fields.size(); ++c)
                row.append(PQgetisnull(result, r, c) ? QVariant()
                                                     : valueOf(fields[c], PQgetvalue(result, r, c),
                                                               PQgetlength(result, r, c)));
            packet.appendRow(std::move(row));
        }
        // Cleared only after the last row, since PQgetvalue points into the result.
        PQclear(result);
        return packet;
    }

protected:
    int prepareText(const std::string &sql, int parameters) override
    {
        std::string numbered;
        int next = 0;
        // libpq wants numbered parameters: "a = ? AND b = ?" becomes "a = $1 AND b = $2". The text
        // must hold '?' only as a placeholder, because quoted text is not told apart.
        for (const char c : sql)
            numbered += c == '?' ? '$' + std::to_string(++next) : std::string(1, c);
        const int id = m_prepared++;
        // With no parameter types given, the server infers them from the statement.
        PGresult *result
            = PQprepare(m_db, std::to_string(id).c_str(), numbered.c_str(), parameters, nullptr);
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
        if (!ok)
            fail(PQerrorMessage(m_db));
        m_fields.emplace_back();
        return id;
    }

private:
    // The caller owns the returned result and must clear it; on failure it is cleared here before
    // the throw. Null lengths and formats mean zero-terminated text parameters, and the final 0
    // asks for text results, the form valueOf parses.
    PGresult *execute(const NativeStatement &statement, const Values &values)
    {
        std::vector<const char *> parameters;
        parameters.reserve(values.size());
        for (const std::string &value : values)
            parameters.push_back(value.c_str());
        PGresult *result
            = PQexecPrepared(m_db, std::to_string(statement.id).c_str(), int(parameters.size()),
                             parameters.data(), nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            PQclear(result);
            fail(PQerrorMessage(m_db));
        }
        return result;
    }

    // Names in upper case (PostgreSQL folds them to lower), kinds by type, widths by modifier.
    const QList<FieldDef> &describe(int id, const PGresult *result)
    {
        QList<FieldDef> &fields = m_fields.at(std::size_t(id));
        if (!fields.isEmpty())
            return fields;
        for (int c = 0; c < PQnfields(result); ++c) {
            FieldDef field {QString::fromUtf8(PQfname(result, c)).toUpper()};
            field.type = typeOf(PQftype(result, c));
            const int modifier = PQfmod(result, c);
            // For varchar(40) the modifier is 44, the length plus a 4-byte header, so the width is
            // 40. Types without a limit report -1 and keep the default width.
            if (field.type == FieldType::String && modifier > 4)
                field.width = modifier - 4;
            fields.append(field);
        }
        return fields;
    }

    // Built-in types have the same ids on every server. A type not listed, such as date, is read
    // as a string.
    static FieldType typeOf(Oid type)
    {
        switch (type) {
        case 21: // int2
        case 23: // int4
            return FieldType::Integer;
        case 20: // int8
            return FieldType::LargeInt;
        case 700: // float4
        case 701: // float8
        case 1700: // numeric
            return FieldType::Float;
        case 16: // bool
            return FieldType::Boolean;
        case 1114: // timestamp
        case 1184: // timestamptz
            return FieldType::DateTime;
        default:
            return FieldType::String;
        }
    }

    static long readRows(PGresult *result, Rows *rows, bool firstRowOnly)
    {
        const int count = firstRowOnly ? std::min(1, PQntuples(result)) : PQntuples(result);
        const int columns = PQnfields(result);
        for (int r = 0; r < count; ++r) {
            if (rows)
                rows->emplace_back();
            for (int c = 0; c < columns; ++c) {
                // For SQL NULL libpq returns an empty string, not a null pointer, so no check is
                // needed before the copy.
                const char *text = PQgetvalue(result, r, c);
                if (rows)
                    rows->back().emplace_back(text);
            }
        }
        return count;
    }

    PGconn *m_db;
    int m_prepared = 0;
    std::vector<QList<FieldDef>> m_fields;
};

} // namespace

// A name that occurs twice gets its value twice: placeholders A, B, A with A=1 and B=2 give 1, 2,
// 1. Names match regardless of case, entries that no placeholder uses are ignored, and a
// placeholder without an entry throws.
Values valuesFor(const NativeStatement &statement,
                 std::initializer_list<std::pair<const char *, std::string>> named)
{
    Values values;
    for (const QString &name : statement.placeholderNames) {
        const auto *const match = std::find_if(named.begin(), named.end(), [&](const auto &entry) {
            return name.compare(QLatin1StringView(entry.first), Qt::CaseInsensitive) == 0;
        });
        if (match == named.end())
            throw std::invalid_argument("no value for " + name.toStdString());
        values.push_back(match->second);
    }
    return values;
}

std::unique_ptr<NativeConnection> NativeConnection::open(const QString &connectionString)
{
    const ConnectionString text = ConnectionString::parse(connectionString);
    // Any provider other than SQLite, or none, leads to PostgreSQL.
    if (text.valueOr(u"Provider", {}).compare(QStringLiteral("SQLite"), Qt::CaseInsensitive) == 0)
        return std::make_unique<SqliteConnection>(text.valueOr(u"Data Source", {}));
    return std::make_unique<PostgresConnection>(text);
}

NativeStatement NativeConnection::prepare(const QString &sql)
{
    const PositionalStatement positional = toPositional(sql);
    NativeStatement statement;
    statement.placeholderNames = positional.placeholderNames;
    // The list of names has one entry per placeholder, repeats included, so its size is the
    // parameter count the engine needs.
    statement.id
        = prepareText(positional.sql.toStdString(), int(positional.placeholderNames.size()));
    return statement;
}

} // namespace juntamesa::bench
