/*
 * Turns SQL with named parameters into prepared Qt queries and runs them on a shared connection.
 * Text is first rewritten with question marks, and values are stored once per distinct name, then
 * bound by position at each run. A run settles any earlier cancel, arms the watch, reuses or
 * prepares a query for the current session, binds and executes. Reads go through a cursor that
 * points into the statement's own query, so it must be dropped before that query is handed back to
 * the connection. Failed statements leave through the connection's fail, which throws.
 */
#include "platform/AdoStatement.h"

#include "platform/AdoConnection.h"
#include "platform/DatabaseError.h"
#include "platform/SqlitePacketReader.h"

#include <QSqlError>

namespace juntamesa {

namespace {

// A digit cannot start a name, so the colon in [1:2] stays plain text.
bool startsName(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool continuesName(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

} // namespace

// Scans once from left to right, copying literals and comments whole so that a colon inside them
// is never a parameter. For "a = :id AND b = ':x' OR c = :ID" the text becomes "a = ? AND b = ':x'
// OR c = ?" with the names id and ID; repeats stay in the list, one entry per question mark.
PositionalStatement toPositional(const QString &sql)
{
    PositionalStatement result;
    result.sql.reserve(sql.size());
    const qsizetype size = sql.size();
    qsizetype i = 0;
    auto copyUntil = [&](QStringView end) {
        const qsizetype stop = sql.indexOf(end, i);
        // A comment without its end runs to the end of the text.
        const qsizetype last = stop < 0 ? size : stop + end.size();
        result.sql.append(QStringView(sql).mid(i, last - i));
        i = last;
    };
    while (i < size) {
        const QChar c = sql.at(i);
        // A doubled quote needs no case of its own: 'it''s' is read as two literals side by side
        // and copied unchanged. An unclosed literal takes the rest of the text.
        if (c == u'\'' || c == u'"') {
            const qsizetype start = i++;
            while (i < size && sql.at(i) != c)
                ++i;
            i = qMin(i + 1, size);
            result.sql.append(QStringView(sql).mid(start, i - start));
        } else if (c == u'-' && i + 1 < size && sql.at(i + 1) == u'-') {
            copyUntil(u"\n");
        } else if (c == u'/' && i + 1 < size && sql.at(i + 1) == u'*') {
            copyUntil(u"*/");
        } else if (c == u':' && i + 1 < size && sql.at(i + 1) == u':') {
            // Both colons of a PostgreSQL cast are consumed together; otherwise x::date would
            // yield a parameter named date.
            result.sql.append(u"::");
            i += 2;
        } else if (c == u':' && i + 1 < size && startsName(sql.at(i + 1))) {
            qsizetype end = i + 1;
            while (end < size && continuesName(sql.at(end)))
                ++end;
            result.placeholderNames.append(sql.mid(i + 1, end - i - 1));
            result.sql.append(u'?');
            i = end;
        } else {
            result.sql.append(c);
            ++i;
        }
    }
    return result;
}

AdoStatement::AdoStatement(AdoConnection &connection, const QString &sql,
                           std::chrono::seconds timeout)
    : m_connection(connection), m_timeout(timeout)
{
    setSql(sql);
    m_connection.attach(this);
}

AdoStatement::~AdoStatement()
{
    m_connection.detach(this);
    // Called by its class name because the derived part is already destroyed here.
    AdoStatement::release();
}

void AdoStatement::setSql(const QString &sql)
{
    const QStringList oldNames = m_names;
    const QList<QVariant> oldValues = m_values;
    PositionalStatement positional = toPositional(sql);
    m_sql = sql;
    m_positionalSql = std::move(positional.sql);
    m_names.clear();
    m_placeholders.clear();
    // Names differing only in case share one value: id, ID, x give the names id, x and the
    // placeholders 0, 0, 1.
    for (const QString &name : std::as_const(positional.placeholderNames)) {
        int index = indexOf(name);
        if (index < 0) {
            m_names.append(name);
            index = int(m_names.size()) - 1;
        }
        m_placeholders.append(index);
    }
    // Values already bound survive a change of text, as parameters of the same name.
    m_values = QList<QVariant>(m_names.size());
    for (int i = 0; i < oldNames.size(); ++i) {
        const int index = indexOf(oldNames.at(i));
        if (index >= 0)
            m_values[index] = oldValues.at(i);
    }
    release();
}

// Names are nearly always written as the text writes them: the exact match is looked for first,
// as the case-blind comparison costs more than the rest of a short statement's binding.
int AdoStatement::indexOf(const QString &name) const
{
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names.at(i) == name)
            return i;
    }
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void AdoStatement::setParameter(const QString &name, const QVariant &value)
{
    const int index = indexOf(name);
    if (index < 0)
        throw DatabaseError(QStringLiteral("Parâmetro %1 não encontrado.").arg(name));
    // Drivers cut a text at a NUL (ODBC silently), so that "0001\0..." would act as "0001".
    if (value.typeId() == QMetaType::QString && value.toString().contains(QChar(u'\0')))
        throw DatabaseError(
            QStringLiteral(
                "O parâmetro %1 contém um caractere nulo, que o banco de dados não aceita.")
                .arg(name));
    m_values[index] = value;
}

// An unknown name gives an invalid QVariant here, whereas setParameter throws.
QVariant AdoStatement::parameter(const QString &name) const
{
    const int index = indexOf(name);
    return index < 0 ? QVariant() : m_values.at(index);
}

Dialect AdoStatement::dialect() const
{
    return m_connection.dialect();
}

void AdoStatement::release()
{
    if (m_query) {
        m_query->finish();
        m_connection.keepPrepared(m_preparedFor, m_positionalSql, std::move(*m_query));
    }
    discard();
}

void AdoStatement::discard()
{
    m_query.reset();
    m_preparedFor.clear();
}

void AdoStatement::prepare(const QSqlDatabase &db, bool forwardOnly,
                           const QueryWatchdog::Watch &watch, std::chrono::seconds limit)
{
    m_query.emplace(db);
    // Qt wants the forward-only mode set before the query is prepared.
    m_query->setForwardOnly(forwardOnly);
    m_query->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!m_query->prepare(m_positionalSql)) {
        // The error is copied first, as discarding destroys the query that holds it.
        const QSqlError error = m_query->lastError();
        discard();
        m_connection.fail(error, watch, limit);
    }
}

// The watch is armed before the statement is prepared: preparing takes the tables' locks.
QSqlQuery &AdoStatement::run(bool forwardOnly)
{
    QSqlDatabase db = m_connection.database();
    // A timeout of zero or less means the connection's wait limit; watchLimit may still shorten
    // either one to what is left of the call.
    const std::chrono::seconds limit = m_timeout.count() > 0 ? m_timeout : m_connection.waitLimit();
    // Settled before the watch starts, so that a late cancel meant for an earlier statement cannot
    // hit this one.
    m_connection.settleCancel();
    QueryWatchdog::Watch watch(&m_connection.watchdog(), m_connection.watchLimit(limit));
    if (!m_query || m_preparedFor != db.connectionName()) {
        m_query = m_connection.takePrepared(db.connectionName(), m_positionalSql);
        // A kept query is usable only in the mode it was prepared with; one of the other mode is
        // dropped and prepared anew.
        if (m_query && m_query->isForwardOnly() != forwardOnly)
            discard();
        if (!m_query)
            prepare(db, forwardOnly, watch, limit);
        m_preparedFor = db.connectionName();
    }
    // With placeholders 0, 0, 1 and values 7, "a", the bound sequence is 7, 7, "a".
    for (int i = 0; i < m_placeholders.size(); ++i)
        m_query->bindValue(i, m_values.at(m_placeholders.at(i)));
    if (!m_query->exec()) {
        // Prepared again at the next run, and never kept: a statement the engine refused may
        // hold a plan that no longer fits its tables. The query is dropped then, once the
        // transaction the failure ended is over.
        m_preparedFor.clear();
        m_connection.fail(m_query->lastError(), watch, limit);
    }
    return *m_query;
}

AdoQuery::AdoQuery(AdoConnection &connection, const QString &sql, std::chrono::seconds timeout)
    : AdoStatement(connection, sql, timeout)
{
}

// Only the run is retried, before any row has been read, so a lost session cannot repeat rows to
// the caller. If it throws, the cursor stays null.
void AdoQuery::open()
{
    close();
    const bool forwardOnly = !connection().engine().readsWholeResults();
    m_cursor = &connection().retryingLostSession(
        [this, forwardOnly]() -> QSqlQuery & { return run(forwardOnly); });
}

// Ends the result but leaves the prepared query in place, so that opening again can skip the
// prepare.
void AdoQuery::close()
{
    if (m_cursor)
        m_cursor->finish();
    m_cursor = nullptr;
}

// A NULL in the column becomes an empty string.
QStringList AdoQuery::firstColumn()
{
    QStringList values;
    open();
    while (cursor().next())
        values.append(cursor().value(0).toString());
    close();
    return values;
}

QSqlQuery &AdoQuery::cursor()
{
    if (!m_cursor)
        throw DatabaseError(QStringLiteral("A consulta não está aberta."));
    return *m_cursor;
}

void AdoQuery::release()
{
    // Cleared first, since the base release gives away the query it points to.
    m_cursor = nullptr;
    AdoStatement::release();
}

AdoCommand::AdoCommand(AdoConnection &connection, const QString &sql)
    : AdoStatement(connection, sql, UseWaitLimit)
{
}

// Unlike a read, this is not retried after a lost session: the write may already have taken effect
// and would then be applied twice.
int AdoCommand::execute()
{
    if (!connection().inTransaction())
        connection().checkSameFile();
    if (runsOnEngine(*this))
        return sqliteExecute(*this);
    QSqlQuery &query = run(true);
    // Read before finish, after which Qt reports -1 for an inactive query.
    const int rows = query.numRowsAffected();
    query.finish();
    return rows;
}

// No row gives an invalid QVariant, which differs from a row holding NULL. The value is copied out
// before the cursor closes.
QVariant queryValue(AdoConnection &connection, const QString &sql)
{
    AdoQuery query(connection, sql);
    query.open();
    QVariant value = query.cursor().next() ? query.cursor().value(0) : QVariant();
    query.close();
    return value;
}

} // namespace juntamesa
