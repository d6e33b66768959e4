// Waits that end: a lock held by another terminal and a server backend that stopped answering
// each end the call at the connection's wait limit with a text that says so; nothing is written
// and the next call works once the other side lets go.
#include "DatabaseFixture.h"
#include "PacketText.h"
#include "StoreBuilder.h"
#include "platform/AdoStatement.h"
#include "platform/DatabaseError.h"
#include "server/Srv_Dul47152.h"
#include "server/TrdmJuntarMesa.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <csignal>
#include <functional>
#include <sys/types.h>

using namespace juntamesa;
using namespace juntamesa::testing;

namespace {

const QString F = QStringLiteral("0001");
const QString L = QStringLiteral("01");
const auto Held = QStringLiteral("Outro terminal está segurando estas mesas");

QString textOf(const ResultVariant &result)
{
    return isErrorText(result) ? std::get<QString>(result) : QString();
}

// The data module of a terminal whose wait limit is short, connected at once.
class ShortLimit
{
public:
    explicit ShortLimit(TestDatabase &db, int seconds = 1)
    {
        qputenv(
            "JUNTAMESA_CONEXAO",
            (db.connectionString() + QStringLiteral(";Command Timeout=%1").arg(seconds)).toUtf8());
        rdmJuntarMesa = &m_module;
        m_module.adcJuntarMesa.setConnected(true);
    }
    ~ShortLimit() { rdmJuntarMesa = nullptr; }
    TrdmJuntarMesa &module() { return m_module; }

private:
    TrdmJuntarMesa m_module;
};

struct HeldLock
{
    const char *name;
    QStringList sqlite; // what the other terminal holds; empty: no case on that engine
    QStringList server;
    std::function<ResultVariant()> call;
    const char *unchanged; // a query whose answer the call must leave as it was
};

const HeldLock kHeldLocks[] = {
    {"counter_row",
     {QStringLiteral("BEGIN IMMEDIATE")},
     {QStringLiteral("BEGIN"),
      QStringLiteral("UPDATE VEKPROXCODIGO SET NRULTCODIGO = NRULTCODIGO")},
     [] { return setICriaJuncao(F, L, QStringLiteral("02_01_")); },
     "SELECT COUNT(*) FROM MESAJUNCAO"},
    {"sale_row",
     {},
     {QStringLiteral("BEGIN"),
      QStringLiteral("UPDATE VENDAREST SET NRPOSICAOMESA = 7 WHERE NRMESA = '01'")},
     [] { return setNrPesMesaVen(F, L, QStringLiteral("01"), QStringLiteral("V01"), 3); },
     "SELECT COUNT(*) FROM VENDAREST WHERE NRPOSICAOMESA = 3"},
    {"uncommitted_membership",
     {},
     {QStringLiteral("BEGIN"),
      QStringLiteral("INSERT INTO JUNCAOMESA (CDFILIAL, CDLOJA, NRJUNMESA) "
                     "VALUES ('0001', '01', '900')"),
      QStringLiteral("INSERT INTO MESAJUNCAO (CDFILIAL, CDLOJA, NRJUNMESA, NRMESA) "
                     "VALUES ('0001', '01', '900', '31')")},
     [] { return setICriaJuncao(F, L, QStringLiteral("32_31_")); },
     "SELECT COUNT(*) FROM MESAJUNCAO WHERE NRJUNMESA <> '900'"},
    {"lock_table_mesa",
     {},
     {QStringLiteral("BEGIN"), QStringLiteral("LOCK TABLE MESA IN ACCESS EXCLUSIVE MODE")},
     [] { return getRetornaMesas(F, L); },
     "SELECT COUNT(*) FROM MESA"},
};

class Waits : public ::testing::TestWithParam<Engine>
{
};

TEST_P(Waits, AHeldLockEndsTheCallAtTheLimitAndTheNextCallWorks)
{
    for (const HeldLock &held : kHeldLocks) {
        TestDatabase db(GetParam());
        JUNTAMESA_SKIP_UNLESS_AVAILABLE(db);
        const QStringList &hold = GetParam() == Engine::SQLite ? held.sqlite : held.server;
        if (hold.isEmpty())
            continue;
        StoreBuilder(db)
            .mesaOcupada(QStringLiteral("01"))
            .mesaOcupada(QStringLiteral("02"))
            .mesaOcupada(QStringLiteral("31"))
            .mesaOcupada(QStringLiteral("32"));
        db.exec(QStringLiteral("INSERT INTO VEKPROXCODIGO (CDFILIAL, CDLOJA, CDCONTADOR, "
                               "NRULTCODIGO) VALUES ('0001', '01', 'NRJUNMESA', 0)"));
        ShortLimit terminal(db);
        const QString before = db.scalar(QString::fromLatin1(held.unchanged));
        db.execScript(hold);

        const QString text = textOf(held.call());
        EXPECT_TRUE(text.contains(Held)) << held.name << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("tente de novo"))) << held.name;
        EXPECT_EQ(db.scalar(QString::fromLatin1(held.unchanged)), before) << held.name;

        db.exec(QStringLiteral("ROLLBACK"));
        const ResultVariant next = held.call();
        EXPECT_FALSE(isErrorText(next))
            << held.name << ": the next call after the lock is gone " << textOf(next).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, Waits, ::testing::ValuesIn(allEngines()), engineName);

struct LockedGroupsCall
{
    const char *name;
    std::function<ResultVariant()> call;
    bool readsGroups; // false: the call touches no table of the groups and must not wait
};

const LockedGroupsCall kLockedGroupsCalls[] = {
    {"group_number", [] { return getNrJuncao(F, L); }, true},
    {"addition", [] { return setInsereMesa(F, L, QStringLiteral("1"), QStringLiteral("32_")); },
     true},
    {"new_group", [] { return setICriaJuncao(F, L, QStringLiteral("02_01_")); }, true},
    {"tables_only", [] { return getMesas(F, L); }, false},
};

class OneWait : public ::testing::TestWithParam<Engine>
{
};

// A terminal that connects while another holds the groups table: the driver's column look-up at
// connecting used to wait the limit once, and the statement a second time.
TEST_P(OneWait, ACallWaitsTheLimitOnceAndACallOffTheLockedTableNotAtAll)
{
    constexpr int Limit = 2;
    for (const LockedGroupsCall &locked : kLockedGroupsCalls) {
        TestDatabase db(GetParam());
        JUNTAMESA_SKIP_UNLESS_AVAILABLE(db);
        StoreBuilder(db)
            .mesaOcupada(QStringLiteral("01"))
            .mesaOcupada(QStringLiteral("02"))
            .mesaOcupada(QStringLiteral("32"))
            .mesaOcupada(QStringLiteral("31"))
            .grupo(QStringLiteral("1"), {QStringLiteral("31")});
        db.execScript({QStringLiteral("BEGIN"),
                       QStringLiteral("LOCK TABLE JUNCAOMESA IN ACCESS EXCLUSIVE MODE")});

        QElapsedTimer clock;
        clock.start();
        ShortLimit terminal(db, Limit);
        const QString text = textOf(locked.call());
        const qint64 elapsed = clock.elapsed();
        db.exec(QStringLiteral("ROLLBACK"));

        if (locked.readsGroups) {
            EXPECT_TRUE(text.contains(Held)) << locked.name << ": " << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("tempo limite de %1 s").arg(Limit)))
                << locked.name << ": " << text.toStdString();
            EXPECT_LT(elapsed, 2 * Limit * 1000) << locked.name << " waited more than once";
        } else {
            EXPECT_TRUE(text.isEmpty()) << locked.name << ": " << text.toStdString();
            EXPECT_LT(elapsed, Limit * 1000) << locked.name << " waited for a table it never reads";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, OneWait, ::testing::Values(Engine::PostgreSQL, Engine::Odbc),
                         engineName);

// Two statements of one call, each of which alone stays within the limit: the second is cut where
// the call's limit ends, not a limit after it began.
TEST(CallDeadline, TheSecondStatementOfACallEndsWhereTheCallsLimitEnds)
{
    TestDatabase db(Engine::PostgreSQL);
    JUNTAMESA_SKIP_UNLESS_AVAILABLE(db);
    AdoConnection connection(QStringLiteral("PostgreSQL"));
    connection.setConnectionString(db.connectionString() + QStringLiteral(";Command Timeout=2"));
    connection.setConnected(true);
    const QString nap = QStringLiteral("SELECT pg_sleep(1.5)");

    QElapsedTimer clock;
    clock.start();
    QString text;
    {
        const AdoConnection::CallDeadline deadline(connection);
        connection.execute(nap);
        try {
            connection.execute(nap);
        } catch (const DatabaseError &e) {
            text = e.message();
        }
    }
    EXPECT_TRUE(text.contains(QStringLiteral("tempo limite de 2 s"))) << text.toStdString();
    EXPECT_LT(clock.elapsed(), 2900);

    connection.reconnectIfBroken();
    EXPECT_NO_THROW(connection.execute(nap)) << "a statement outside a call has its own limit";
}

qint64 backendPid(AdoConnection &connection)
{
    QSqlQuery query(connection.database());
    return query.exec(QStringLiteral("SELECT pg_backend_pid()")) && query.next()
        ? query.value(0).toLongLong()
        : 0;
}

// The server process of the screen's session stops (SIGSTOP): the kernel still acknowledges
// every packet, so only the client's own deadline can end the wait.
TEST(StoppedBackend, EndsTheCallAndTheNextCallConnectsAgain)
{
    TestDatabase db(Engine::PostgreSQL);
    JUNTAMESA_SKIP_UNLESS_AVAILABLE(db);
    StoreBuilder(db).mesaOcupada(QStringLiteral("01")).mesaOcupada(QStringLiteral("02"));
    ShortLimit terminal(db);
    const auto pid = pid_t(backendPid(terminal.module().adcJuntarMesa));
    ASSERT_GT(pid, 0);
    if (::kill(pid, SIGSTOP) != 0)
        GTEST_SKIP() << "this user may not signal the server's processes";

    const QString text = textOf(setICriaJuncao(F, L, QStringLiteral("02_01_")));
    ::kill(pid, SIGCONT);
    EXPECT_TRUE(text.contains(QStringLiteral("não responde"))) << text.toStdString();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM JUNCAOMESA")), QStringLiteral("0"));

    EXPECT_TRUE(isEmptyResult(setICriaJuncao(F, L, QStringLiteral("02_01_"))));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM MESAJUNCAO")), QStringLiteral("2"));
}

} // namespace
