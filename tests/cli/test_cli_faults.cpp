// What the command line says when a real server refuses or loses a call in flight: a Portuguese
// text on stderr, the driver's words at most in parentheses after it, never the driver's own
// warnings, and whether the write can be in the database.
#include "CliProcess.h"
#include "DatabaseFixture.h"
#include "StoreBuilder.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

using namespace juntamesa;
using namespace juntamesa::testing;

namespace {

const QStringList DriverWords
    = {QStringLiteral("Unable to free"), QStringLiteral("QPSQL"),  QStringLiteral("QODBC"),
       QStringLiteral("QSqlQuery"),      QStringLiteral("NOTICE"), QStringLiteral("WARNING")};

// One line of stderr, none of it the driver's own.
void expectStaffTextOnly(const QString &err)
{
    EXPECT_EQ(err.count(u'\n'), 1) << err.toStdString();
    for (const QString &word : DriverWords)
        EXPECT_FALSE(err.contains(word)) << err.toStdString();
}

class CliFaults : public ::testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        m_db = std::make_unique<TestDatabase>(GetParam());
        JUNTAMESA_SKIP_UNLESS_AVAILABLE(*m_db);
        StoreBuilder(*m_db)
            .mesaOcupada(QStringLiteral("01"))
            .mesaOcupada(QStringLiteral("02"))
            .mesaOcupada(QStringLiteral("03"))
            .grupo(QStringLiteral("1"), {QStringLiteral("01"), QStringLiteral("02")});
        m_db->exec(QStringLiteral("INSERT INTO VEKPROXCODIGO (CDFILIAL, CDLOJA, CDCONTADOR, "
                                  "NRULTCODIGO) VALUES ('0001', '01', 'NRJUNMESA', 1)"));
    }

    std::unique_ptr<QProcess> start(const QStringList &arguments)
    {
        return startCli(arguments, m_db->connectionString());
    }

    // The process id of the session of the command line once it waits for a lock; 0 when it
    // never does within 10 s. Asked on a connection of its own: the test's holds a transaction,
    // which sees the server's activity as it was when it began.
    qint64 waitingSession()
    {
        AdoConnection watcher(QStringLiteral("PostgreSQL"));
        watcher.setConnectionString(m_db->connectionString());
        watcher.setConnected(true);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            QSqlQuery query(watcher.database());
            if (query.exec(QStringLiteral(
                    "SELECT pid FROM pg_stat_activity WHERE datname = current_database() AND "
                    "wait_event_type = 'Lock'"))
                && query.next())
                return query.value(0).toLongLong();
            QThread::msleep(20);
        }
        return 0;
    }

    std::unique_ptr<TestDatabase> m_db;
};

// Another terminal's undo of group 1 commits while the addition waits to write its membership:
// the foreign key refuses it, which staff read as the group being gone.
TEST_P(CliFaults, AnAdditionToAGroupUndoneMeanwhileSaysTheGroupIsGone)
{
    m_db->execScript({QStringLiteral("BEGIN"),
                      QStringLiteral("DELETE FROM MESAJUNCAO WHERE NRJUNMESA = '1'"),
                      QStringLiteral("DELETE FROM JUNCAOMESA WHERE NRJUNMESA = '1'")});
    const auto addition = start({QStringLiteral("setInsereMesa"), QStringLiteral("0001"),
                                 QStringLiteral("01"), QStringLiteral("1"), QStringLiteral("03_")});
    EXPECT_NE(waitingSession(), 0) << "the addition never waited for the undo";
    m_db->exec(QStringLiteral("COMMIT"));

    const Outcome added = finishCli(*addition);
    EXPECT_EQ(added.exitCode, 1);
    EXPECT_EQ(added.err,
              QStringLiteral("O agrupamento 1 foi desfeito por outro terminal; nada foi "
                             "gravado.\n"));
    EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM MESAJUNCAO")), QStringLiteral("0"));
}

// The server ends the session while the new group waits for the group-number counter: nothing
// was committed, and the text says so.
TEST_P(CliFaults, ASessionEndedInFlightSaysNothingWasWritten)
{
    m_db->execScript({QStringLiteral("BEGIN"),
                      QStringLiteral("UPDATE VEKPROXCODIGO SET NRULTCODIGO = NRULTCODIGO")});
    const auto creation = start({QStringLiteral("setICriaJuncao"), QStringLiteral("0001"),
                                 QStringLiteral("01"), QStringLiteral("03_01_")});
    const qint64 pid = waitingSession();
    ASSERT_NE(pid, 0) << "the new group never waited for the counter";
    m_db->exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
    m_db->exec(QStringLiteral("ROLLBACK"));

    const Outcome created = finishCli(*creation);
    EXPECT_EQ(created.exitCode, 1);
    EXPECT_TRUE(
        created.err.startsWith(QStringLiteral("A conexão com o banco de dados foi perdida")))
        << created.err.toStdString();
    EXPECT_TRUE(created.err.endsWith(QStringLiteral(") Nada foi gravado.\n")))
        << created.err.toStdString();
    expectStaffTextOnly(created.err);
    EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM JUNCAOMESA")), QStringLiteral("1"));
}

// The schema is there already: db init changes nothing and says nothing, not even the server's
// notices of what it skipped.
TEST_P(CliFaults, DbInitOnAnExistingSchemaIsQuiet)
{
    const Outcome init
        = runCli({QStringLiteral("db"), QStringLiteral("init")}, m_db->connectionString());
    EXPECT_EQ(init.exitCode, 0) << init.err.toStdString();
    EXPECT_TRUE(init.err.isEmpty()) << init.err.toStdString();
    EXPECT_TRUE(init.out.isEmpty()) << init.out.toStdString();
}

TEST(DbInit, ANewSqliteFileIsAnnouncedAndAWholeOneLeftQuiet)
{
    QTemporaryDir folder;
    const QString connection
        = QStringLiteral("Provider=SQLite;Data Source=") + folder.filePath(QStringLiteral("n.db"));
    const QStringList init = {QStringLiteral("db"), QStringLiteral("init")};
    EXPECT_EQ(runCli(init, connection).out, QStringLiteral("Esquema pronto.\n"));
    const Outcome again = runCli(init, connection);
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_TRUE(again.out.isEmpty()) << again.out.toStdString();
    EXPECT_TRUE(again.err.isEmpty()) << again.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Servers, CliFaults, ::testing::Values(Engine::PostgreSQL, Engine::Odbc),
                         engineName);

} // namespace
