#pragma once

#include "platform/Dialect.h"
#include "platform/QueryWatchdog.h"

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <chrono>
#include <optional>

namespace juntamesa {

class AdoConnection;

// A statement of a data module with parameters named ":P_..." in its text. Values are bound by
// name; a name that occurs more than once is one parameter whose value applies at every place.
// Every parameter starts NULL. The statement is prepared once per text and session, and its
// prepared query outlives it on the connection.
class AdoStatement
{
public:
    AdoStatement(AdoConnection &connection, const QString &sql, std::chrono::seconds timeout);
    virtual ~AdoStatement();
    AdoStatement(const AdoStatement &) = delete;
    AdoStatement &operator=(const AdoStatement &) = delete;

    void setSql(const QString &sql);
    const QString &sql() const { return m_sql; }
    // The names in order of first occurrence.
    const QStringList &parameterNames() const { return m_names; }

    // Throws DatabaseError for a name the statement does not have.
    void setParameter(const QString &name, const QVariant &value);
    QVariant parameter(const QString &name) const;

    // A statement without a limit of its own waits as long as its connection's limit.
    static constexpr std::chrono::seconds UseWaitLimit {0};

    std::chrono::seconds timeout() const { return m_timeout; }
    Dialect dialect() const;
    AdoConnection &connection() { return m_connection; }

    // Gives the prepared query back to the connection, which keeps it for the next statement of
    // this text until the session closes.
    virtual void release();

    // Drops the prepared query instead of giving it back: for a statement whose columns follow
    // the table's (SELECT *), as PostgreSQL refuses a kept plan whose columns have changed.
    void discard();

protected:
    // Binds the values and runs the statement; throws DatabaseError with the driver's text.
    QSqlQuery &run(bool forwardOnly);

private:
    int indexOf(const QString &name) const;
    void prepare(const QSqlDatabase &db, bool forwardOnly, const QueryWatchdog::Watch &watch,
                 std::chrono::seconds limit);

    AdoConnection &m_connection;
    QString m_sql;
    QString m_positionalSql;
    QStringList m_names; // distinct parameter names
    QList<int> m_placeholders; // for each '?' of the positional text, its name's index
    QList<QVariant> m_values;
    std::chrono::seconds m_timeout;
    std::optional<QSqlQuery> m_query;
    QString m_preparedFor; // connection name the query was prepared on
};

// A query: its rows are read after open(); close() releases them and every lock they hold.
class AdoQuery : public AdoStatement
{
public:
    AdoQuery(AdoConnection &connection, const QString &sql,
             std::chrono::seconds timeout = UseWaitLimit);

    void open();
    void close();
    // Opens the query, reads the first column of every row as text and closes it.
    QStringList firstColumn();
    bool isOpen() const { return m_cursor != nullptr; }
    QSqlQuery &cursor();
    void release() override;

private:
    QSqlQuery *m_cursor = nullptr;
};

// A command: runs within its connection's wait limit and returns the number of rows it touched.
// Outside a transaction it first checks that a SQLite file is still the one it opened.
class AdoCommand : public AdoStatement
{
public:
    AdoCommand(AdoConnection &connection, const QString &sql);

    int execute();
};

// The first value of the first row of a query that takes no parameters; null without a row.
QVariant queryValue(AdoConnection &connection, const QString &sql);

// Splits ":NAME" placeholders out of a statement, leaving '?' in their place. Quoted text,
// quoted identifiers, comments and "::" casts are left alone.
struct PositionalStatement
{
    QString sql;
    QStringList placeholderNames; // one per '?', in order
};
PositionalStatement toPositional(const QString &sql);

} // namespace juntamesa
