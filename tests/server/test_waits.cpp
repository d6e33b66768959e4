// Waits that end: a lock held by another terminal and a server backend that stopped answering
// each end the call at the connection's wait limit with a text that says so; nothing is written
// and the next call works once the other side lets go.
#include "DatabaseFixture.h"
#include "PacketText.h"
#include "StoreBuilder.h"
#include "platform/AdoStatement.h"
#include "server/Srv_Dul47152.h"
#include "server/TrdmJuntarMesa.h"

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

// The data module of a terminal whose wait limit is one second.
class ShortLimit
{
public:
    explicit ShortLimit(TestDatabase &db)
    {
        qputenv("JUNTAMESA_CONEXAO",
                (db.connectionString() + QStringLiteral(";Command Timeout=1")).toUtf8());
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
