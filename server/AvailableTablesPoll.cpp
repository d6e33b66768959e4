#include "server/AvailableTablesPoll.h"

#include "server/DataServiceCall.h"
#include "server/Statements.h"

#include <QSqlRecord>

namespace juntamesa {

namespace {

// Counts the commits of the other connections to the database file; our own do not count.
const QString CommitCounter = QStringLiteral("PRAGMA data_version");

constexpr std::chrono::seconds CounterTimeout {5};

QList<AvailableTable> readAvailableTables(TrdmJuntarMesa &dm, const QString &CDFILIAL,
                                          const QString &CDLOJA)
{
    AdoQuery &query = dm.adqMesaVen;
    query.close();
    query.setParameter(QStringLiteral("P_CDFILIAL"), CDFILIAL);
    query.setParameter(QStringLiteral("P_CDLOJA"), CDLOJA);
    query.open();
    QList<AvailableTable> tables;
    QSqlQuery &rows = query.cursor();
    // Columns found by name once: a look-up by name on every row copies the whole record.
    const QSqlRecord columns = rows.record();
    const int number = columns.indexOf(QStringLiteral("NRMESA"));
    const int name = columns.indexOf(QStringLiteral("NMMESA"));
    const int branch = columns.indexOf(QStringLiteral("CDFILIAL"));
    const int store = columns.indexOf(QStringLiteral("CDLOJA"));
    const int status = columns.indexOf(QStringLiteral("IDSTMESAAUX"));
    while (rows.next()) {
        tables.append({rows.value(number).toString(), rows.value(name).toString(),
                       rows.value(branch).toString(), rows.value(store).toString(),
                       rows.value(status).toString()});
    }
    query.close();
    return tables;
}

} // namespace

AvailableTablesPoll AvailableTablesReader::poll(const QString &CDFILIAL,
                                                const QString &CDLOJA) noexcept
{
    AvailableTablesPoll answer;
    // A call in flight holds the connection: this look waits for the next.
    if (rdmJuntarMesa && rdmJuntarMesa->busy())
        return {.skipped = true, .tables = {}, .error = {}};
    const ResultVariant result
        = runDataServiceCall(false, [&](TrdmJuntarMesa &dm) -> ResultVariant {
              if (othersCommittedSinceLastLook(dm))
                  answer.tables = readAvailableTables(dm, CDFILIAL, CDLOJA);
              else
                  answer.skipped = true;
              return {};
          });
    if (isErrorText(result)) {
        // The next look reads whatever the counter says: this one may have read it and no rows.
        m_session.clear();
        return {.skipped = false, .tables = {}, .error = std::get<QString>(result)};
    }
    return answer;
}

// True where the engine keeps no such counter, on a new session, and whenever it moved.
bool AvailableTablesReader::othersCommittedSinceLastLook(TrdmJuntarMesa &dm)
{
    AdoConnection &connection = dm.adcJuntarMesa;
    if (changeSignalOf(connection.dialect()) != ChangeSignal::CommitCounter)
        return true;
    AdoQuery counter(connection, CommitCounter, CounterTimeout);
    counter.open();
    QSqlQuery &row = counter.cursor();
    const qlonglong commits = row.next() ? row.value(0).toLongLong() : -1;
    counter.close();
    const QString session = connection.database().connectionName();
    const bool moved = commits < 0 || commits != m_commits || session != m_session;
    m_session = session;
    m_commits = commits;
    return moved;
}

} // namespace juntamesa
