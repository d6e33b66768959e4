// A primary and its standby on loopback: "juntamesa db check" passes while the standby is
// synchronous and in sync and fails, naming it, once it is not; a session of a two-server string
// names such a standby in the developer log; and a commit whose standby stopped answering ends
// at the limit saying the grouping may be on the primary alone.
#include "CliProcess.h"
#include "DatabaseFixture.h"
#include "PgTestCluster.h"
#include "StoreBuilder.h"

#include <QElapsedTimer>
#include <QThread>
#include <csignal>
#include <sys/types.h>

using namespace juntamesa;
using namespace juntamesa::testing;

namespace {

PgTestCluster &cluster()
{
    static PgTestCluster instance(QStringLiteral(PG_TEST_CLUSTER));
    return instance;
}

class Replication : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!cluster().error().isEmpty()) {
            if (enginesRequired())
                FAIL() << cluster().error().toStdString();
            GTEST_SKIP() << cluster().error().toStdString();
        }
        qputenv("JUNTAMESA_TEST_PG", cluster().connectionString().toUtf8());
        m_db = std::make_unique<TestDatabase>(Engine::PostgreSQL);
        JUNTAMESA_SKIP_UNLESS_AVAILABLE(*m_db);
        StoreBuilder(*m_db).mesaOcupada(QStringLiteral("01")).mesaOcupada(QStringLiteral("02"));
        ASSERT_TRUE(syncStatesBecome(QStringLiteral("sync")));
    }

    Outcome cli(const QStringList &arguments, const QString &extra = {})
    {
        return runCli(arguments, m_db->connectionString() + extra);
    }

    // The primary's view of its standbys, "sync" or "async" for the cluster's one.
    bool syncStatesBecome(const QString &states)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            if (m_db->scalar(QStringLiteral("SELECT COALESCE(string_agg(sync_state, ','), '') "
                                            "FROM pg_stat_replication"))
                == states)
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    void setStandbyNames(const QString &assignment)
    {
        m_db->exec(QStringLiteral("ALTER SYSTEM ") + assignment);
        m_db->exec(QStringLiteral("SELECT pg_reload_conf()"));
    }

    std::unique_ptr<TestDatabase> m_db;
};

TEST_F(Replication, DbCheckPassesWithASynchronousStandbyAndNamesOneThatIsNot)
{
    const Outcome synchronous = cli({QStringLiteral("db"), QStringLiteral("check")});
    EXPECT_EQ(synchronous.exitCode, 0) << synchronous.err.toStdString();
    EXPECT_TRUE(synchronous.out.contains(
        QStringLiteral("servidores de reserva: standby1 (sync_state sync, state streaming)")))
        << synchronous.out.toStdString();
    EXPECT_TRUE(
        synchronous.out.contains(QStringLiteral("sobrevive à perda do servidor principal")));

    setStandbyNames(QStringLiteral("SET synchronous_standby_names = ''"));
    ASSERT_TRUE(syncStatesBecome(QStringLiteral("async")));
    const Outcome asynchronous = cli({QStringLiteral("db"), QStringLiteral("check")});
    EXPECT_EQ(asynchronous.exitCode, 1);
    EXPECT_TRUE(asynchronous.err.contains(
        QStringLiteral("o servidor de reserva standby1 (sync_state async, state streaming) não é "
                       "síncrono")))
        << asynchronous.err.toStdString();

    // Named in the developer log at connecting, which staff never read.
    const QStringList read
        = {QStringLiteral("getMesas"), QStringLiteral("0001"), QStringLiteral("01")};
    EXPECT_TRUE(cli(read).err.isEmpty());
    qputenv("QT_LOGGING_RULES", "juntamesa.replication.info=true");
    const Outcome logged = cli(read);
    qunsetenv("QT_LOGGING_RULES");
    EXPECT_EQ(logged.exitCode, 0);
    EXPECT_EQ(logged.err.count(QStringLiteral("a standby is not synchronous: standby1")), 1)
        << logged.err.toStdString();

    setStandbyNames(QStringLiteral("RESET synchronous_standby_names"));
    EXPECT_TRUE(syncStatesBecome(QStringLiteral("sync")));
}

// The walsender paused: the primary has the commit, its standby never confirms it.
TEST_F(Replication, ACommitWhoseStandbyStopsAnsweringEndsAtTheLimitAndSaysToCheck)
{
    const auto walsender
        = pid_t(m_db->scalar(QStringLiteral("SELECT pid FROM pg_stat_replication")).toLongLong());
    ASSERT_GT(walsender, 0);
    if (::kill(walsender, SIGSTOP) != 0)
        GTEST_SKIP() << "this user may not signal the server's processes";
    QElapsedTimer clock;
    clock.start();
    const Outcome created = cli({QStringLiteral("setICriaJuncao"), QStringLiteral("0001"),
                                 QStringLiteral("01"), QStringLiteral("02_01_")},
                                QStringLiteral(";Command Timeout=2"));
    const qint64 elapsed = clock.elapsed();
    ::kill(walsender, SIGCONT);

    EXPECT_EQ(created.exitCode, 1);
    EXPECT_TRUE(created.err.contains(QStringLiteral("pode estar gravada só no servidor principal")))
        << created.err.toStdString();
    EXPECT_FALSE(created.err.contains(QStringLiteral("nada foi gravado"), Qt::CaseInsensitive))
        << created.err.toStdString();
    EXPECT_FALSE(created.err.contains(QStringLiteral("WARNING"))) << created.err.toStdString();
    // The process's start and login come on top of the 2 s limit; a commit left to wait for the
    // standby would never end.
    EXPECT_LT(elapsed, 6000) << "the commit waited past the limit";
    EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM JUNCAOMESA")), QStringLiteral("1"))
        << "the primary has the grouping";
}

} // namespace
