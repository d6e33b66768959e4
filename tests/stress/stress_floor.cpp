// The rest of the point-of-sale during a stress run: parties pay and leave (their sales closed,
// tables freed, memberships and group removed) and new guests sit down (a new sale with a RES
// ticket on a free table), so that tables keep coming back to the grouping screens however
// long the run. Groups that existed before it started are never touched.
//   stress_floor --seconds S --log FILE [--seed X]
// The database comes from JUNTAMESA_CONEXAO; every commit is logged (StressLog.h, FloorEvent).
#include "StressLog.h"
#include "platform/AdoConnection.h"
#include "platform/DatabaseError.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <cstdio>

using namespace juntamesa;
using namespace juntamesa::stress;

namespace {

const QString kFilial = QStringLiteral("0001");
const QString kLoja = QStringLiteral("01");

// More grouped tables than this and the floor frees a party on every round.
constexpr int kBusyFloor = 120;
// A freed table stays free this long before the next guests sit down.
constexpr qint64 kFreeMs = 800;

const QString kGroups = QStringLiteral(
    "SELECT NRJUNMESA FROM JUNCAOMESA WHERE CDFILIAL = :CDFILIAL AND CDLOJA = :CDLOJA");
const QString kGroupedCount = QStringLiteral(
    "SELECT COUNT(*) FROM MESAJUNCAO WHERE CDFILIAL = :CDFILIAL AND CDLOJA = :CDLOJA");
// A no-op write on the group's row: the row lock that group writes take, taken first.
const QString kLockGroup = QStringLiteral(
    "UPDATE JUNCAOMESA SET DTHRJUNMESA = DTHRJUNMESA WHERE CDFILIAL = :CDFILIAL AND "
    "CDLOJA = :CDLOJA AND NRJUNMESA = :NRJUNMESA");
const QString kMembers
    = QStringLiteral("SELECT NRMESA FROM MESAJUNCAO WHERE CDFILIAL = :CDFILIAL AND "
                     "CDLOJA = :CDLOJA AND NRJUNMESA = :NRJUNMESA");
const QString kCloseSales = QStringLiteral(
    "UPDATE VENDAREST SET DTHRFECHMESA = CURRENT_TIMESTAMP WHERE CDFILIAL = :CDFILIAL AND "
    "CDLOJA = :CDLOJA AND NRMESA = :NRMESA AND DTHRFECHMESA IS NULL");
const QString kFreeTable
    = QStringLiteral("UPDATE MESA SET IDSTMESAAUX = 'L' WHERE CDFILIAL = :CDFILIAL AND "
                     "CDLOJA = :CDLOJA AND NRMESA = :NRMESA");
const QString kDeleteMembers
    = QStringLiteral("DELETE FROM MESAJUNCAO WHERE CDFILIAL = :CDFILIAL AND CDLOJA = :CDLOJA "
                     "AND NRJUNMESA = :NRJUNMESA");
const QString kDeleteGroup
    = QStringLiteral("DELETE FROM JUNCAOMESA WHERE CDFILIAL = :CDFILIAL AND CDLOJA = :CDLOJA "
                     "AND NRJUNMESA = :NRJUNMESA");
const QString kOccupyTable = QStringLiteral(
    "UPDATE MESA SET IDSTMESAAUX = 'O' WHERE CDFILIAL = :CDFILIAL AND CDLOJA = :CDLOJA AND "
    "NRMESA = :NRMESA AND IDSTMESAAUX = 'L'");
const QString kOpenSale = QStringLiteral(
    "INSERT INTO VENDAREST (CDFILIAL, CDLOJA, NRVENDAREST, NRMESA, DTHRABERMESA, NRPESMESAVEN) "
    "VALUES (:CDFILIAL, :CDLOJA, :NRVENDAREST, :NRMESA, CURRENT_TIMESTAMP, :NRPESMESAVEN)");
const QString kOpenTicket = QStringLiteral(
    "INSERT INTO COMANDAVEN (CDFILIAL, CDLOJA, NRCOMANDA, NRVENDAREST, DSCOMANDA) VALUES "
    "(:CDFILIAL, :CDLOJA, :NRCOMANDA, :NRVENDAREST, :DSCOMANDA)");
const QString kOrderItem = QStringLiteral(
    "INSERT INTO ITCOMANDAVEN (CDFILIAL, CDLOJA, NRCOMANDA, NRPRODCOMVEN, NRVENDAREST, "
    "NRLUGARMESA, CDPRODUTO) VALUES (:CDFILIAL, :CDLOJA, :NRCOMANDA, '1', :NRVENDAREST, '1', "
    "'PRATO')");

struct Options
{
    int seconds = 20;
    QString log;
    quint32 seed = 1;
};

Options parseOptions(const QStringList &arguments)
{
    Options options;
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        const QString &name = arguments.at(i);
        if (name == QStringLiteral("--seconds"))
            options.seconds = arguments.at(i + 1).toInt();
        else if (name == QStringLiteral("--log"))
            options.log = arguments.at(i + 1);
        else if (name == QStringLiteral("--seed"))
            options.seed = arguments.at(i + 1).toUInt();
        else
            throw std::invalid_argument("unknown option " + name.toStdString());
    }
    if (options.log.isEmpty() || arguments.size() % 2 == 0)
        throw std::invalid_argument("usage: stress_floor --seconds S --log FILE [--seed X]");
    return options;
}

qint64 now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// One statement with the store's keys and the given values bound by name.
class Statement
{
public:
    Statement(AdoConnection &connection, const QString &sql) : m_query(connection.database())
    {
        if (!m_query.prepare(sql))
            throw DatabaseError(m_query.lastError().text());
        m_query.bindValue(QStringLiteral(":CDFILIAL"), kFilial);
        m_query.bindValue(QStringLiteral(":CDLOJA"), kLoja);
    }

    Statement &bind(const QString &name, const QVariant &value)
    {
        m_query.bindValue(u':' + name, value);
        return *this;
    }

    int run()
    {
        if (!m_query.exec())
            throw DatabaseError(m_query.lastError().text());
        return m_query.numRowsAffected();
    }

    QStringList column()
    {
        run();
        QStringList values;
        while (m_query.next())
            values.append(m_query.value(0).toString().trimmed());
        return values;
    }

private:
    QSqlQuery m_query;
};

class Floor
{
public:
    explicit Floor(const Options &options) : m_options(options), m_random(options.seed)
    {
        m_connection.setConnectionString(qEnvironmentVariable("JUNTAMESA_CONEXAO"));
    }

    void run()
    {
        const qint64 deadline = now() + qint64(m_options.seconds) * 1000;
        m_untouched = retry([&] { return groups(); });
        while (now() < deadline) {
            attempt([&] { round(); });
            QThread::msleep(100 + m_random.bounded(100));
        }
        std::printf("floor: %d parties freed, %d sales opened, %d rounds lost to errors\n", m_freed,
                    m_opened, m_failedRounds);
    }

private:
    // Runs one round; a failure (the server is away) rolls back, reconnects next round, and
    // looks again at the group whose commit may have reached the server.
    bool attempt(const std::function<void()> &work)
    {
        try {
            connect();
            settleUncertain();
            work();
            return true;
        } catch (const DatabaseError &) {
            ++m_failedRounds;
            try {
                m_connection.rollbackTrans();
            } catch (const DatabaseError &) {
            }
            m_connection.setConnected(false);
            return false;
        }
    }

    QSet<QString> retry(const std::function<QSet<QString>()> &read)
    {
        for (;;) {
            QSet<QString> result;
            if (attempt([&] { result = read(); }))
                return result;
            QThread::msleep(200);
        }
    }

    void connect()
    {
        if (!m_connection.connected())
            m_connection.setConnected(true);
    }

    QSet<QString> groups()
    {
        const QStringList all = Statement(m_connection, kGroups).column();
        return {all.cbegin(), all.cend()};
    }

    void round()
    {
        reopenTables();
        const QList<QString> parties = (groups() - m_untouched).values();
        if (parties.isEmpty())
            return;
        const int grouped = Statement(m_connection, kGroupedCount).column().value(0).toInt();
        if (grouped > kBusyFloor || m_random.bounded(3) == 0)
            freeParty(parties.at(int(m_random.bounded(int(parties.size())))));
    }

    // The party's bill is paid: its sales close and its tables and group are freed at once.
    void freeParty(const QString &group)
    {
        m_connection.beginTrans();
        if (Statement(m_connection, kLockGroup).bind(QStringLiteral("NRJUNMESA"), group).run()
            == 0) {
            m_connection.rollbackTrans();
            return;
        }
        const QStringList tables
            = Statement(m_connection, kMembers).bind(QStringLiteral("NRJUNMESA"), group).column();
        for (const QString &table : tables) {
            Statement(m_connection, kCloseSales).bind(QStringLiteral("NRMESA"), table).run();
            Statement(m_connection, kFreeTable).bind(QStringLiteral("NRMESA"), table).run();
        }
        Statement(m_connection, kDeleteMembers).bind(QStringLiteral("NRJUNMESA"), group).run();
        Statement(m_connection, kDeleteGroup).bind(QStringLiteral("NRJUNMESA"), group).run();
        m_uncertain = group;
        m_uncertainTables = tables;
        m_connection.commitTrans();
        freed(group, tables);
    }

    void freed(const QString &group, const QStringList &tables)
    {
        m_uncertain.clear();
        appendFloorEvent(m_options.log, {QStringLiteral("freed"), group, tables, now()});
        for (const QString &table : tables)
            m_freeSince.insert(table, now());
        ++m_freed;
    }

    // A commit lost with the server may have landed: the group being gone says it did (its
    // tables are the ones read inside the transaction).
    void settleUncertain()
    {
        if (m_uncertain.isEmpty())
            return;
        const QString group = std::exchange(m_uncertain, {});
        if (!groups().contains(group))
            freed(group, m_uncertainTables);
    }

    void reopenTables()
    {
        for (const QString &table : m_freeSince.keys()) {
            if (now() - m_freeSince.value(table) < kFreeMs)
                continue;
            openSale(table);
            m_freeSince.remove(table);
        }
    }

    // New guests at a free table: a sale with a RES ticket and one item on seat 1.
    void openSale(const QString &table)
    {
        const QString sale = QStringLiteral("R%1").arg(++m_lastSale, 9, 10, QLatin1Char('0'));
        const QString ticket = QStringLiteral("K%1").arg(m_lastSale, 9, 10, QLatin1Char('0'));
        m_connection.beginTrans();
        if (Statement(m_connection, kOccupyTable).bind(QStringLiteral("NRMESA"), table).run()
            == 0) {
            m_connection.rollbackTrans();
            return;
        }
        Statement(m_connection, kOpenSale)
            .bind(QStringLiteral("NRVENDAREST"), sale)
            .bind(QStringLiteral("NRMESA"), table)
            .bind(QStringLiteral("NRPESMESAVEN"), 1 + int(m_random.bounded(4)))
            .run();
        Statement(m_connection, kOpenTicket)
            .bind(QStringLiteral("NRCOMANDA"), ticket)
            .bind(QStringLiteral("NRVENDAREST"), sale)
            .bind(QStringLiteral("DSCOMANDA"), QStringLiteral("RES MESA ") + table)
            .run();
        Statement(m_connection, kOrderItem)
            .bind(QStringLiteral("NRCOMANDA"), ticket)
            .bind(QStringLiteral("NRVENDAREST"), sale)
            .run();
        m_connection.commitTrans();
        appendFloorEvent(m_options.log, {QStringLiteral("opened"), {}, {table}, now()});
        ++m_opened;
    }

    Options m_options;
    QRandomGenerator m_random;
    AdoConnection m_connection {QStringLiteral("SQLite")};
    QSet<QString> m_untouched; // the groups there before the run
    QHash<QString, qint64> m_freeSince; // freed table -> when
    QString m_uncertain; // a group whose freeing commit was under way when the server went
    QStringList m_uncertainTables;
    int m_lastSale = 0;
    int m_freed = 0;
    int m_opened = 0;
    int m_failedRounds = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    try {
        Floor(parseOptions(QCoreApplication::arguments())).run();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "stress_floor: %s\n", e.what());
        return 2;
    }
    return 0;
}
