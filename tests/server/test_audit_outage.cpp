// A real PostgreSQL server stopped between a group's commit and its audit entry, and a terminal
// killed there: the entry waits in the terminal's outbox, is written once when the server is back
// or the next screen opens, and the grouping is never written twice. An entry kept before a
// write that never committed is dropped.
#include "CliProcess.h"
#include "DatabaseFixture.h"
#include "PacketText.h"
#include "StoreBuilder.h"
#include "platform/DatabaseError.h"
#include "server/Srv_Dul47152.h"
#include "server/TrdmJuntarMesa.h"
#include "shared/fiscal/AuditOutbox.h"
#include "shared/fiscal/FiscalConnection.h"
#include "shared/fiscal/LogControleAcess.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

using namespace juntamesa;
using namespace juntamesa::testing;

namespace {

const QString F = QStringLiteral("0001");
const QString L = QStringLiteral("01");

bool serverAnswers(const QString &connectionString)
{
    AdoConnection probe(QStringLiteral("PostgreSQL"));
    probe.setConnectionString(connectionString);
    try {
        probe.setConnected(true);
        probe.execute(QStringLiteral("SELECT 1"));
        return true;
    } catch (const DatabaseError &) {
        return false;
    }
}

AuditWrite logGrouping(const QUuid &operation, const QString &detalhe)
{
    return writeAuditEntry(operation, F, QStringLiteral("001"), QStringLiteral("AGR_MES"),
                           QStringLiteral("0042"), QStringLiteral("João"), 0,
                           QStringLiteral("Agrupamento de mesa."), detalhe);
}

// Stops the server for the given seconds in the background and returns once it refuses.
void stopServer(QProcess &restart, const QString &folder, const QString &connectionString,
                int seconds)
{
    restart.start(QStringLiteral(PG_TEST_SERVER),
                  {QStringLiteral("restart"), folder, QString::number(seconds)});
    QElapsedTimer waited;
    waited.start();
    while (serverAnswers(connectionString) && waited.elapsed() < 5000)
        QThread::msleep(50);
    ASSERT_FALSE(serverAnswers(connectionString)) << "the server did not stop";
}

// Waits up to 30 s for the query's single value to become expected.
bool becomes(TestDatabase &db, const QString &query, const QString &expected)
{
    QElapsedTimer waited;
    waited.start();
    while (db.scalar(query) != expected && waited.elapsed() < 30000)
        QThread::msleep(50);
    return db.scalar(query) == expected;
}

// A screen's terminal as its own process: the stress terminal with only two free tables, which it
// can only group together; --seconds 0 just opens the screen once, as the next cashier does.
void startTerminal(QProcess &terminal, const QString &folder, int seconds)
{
    terminal.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    terminal.start(QStringLiteral(STRESS_TERMINAL),
                   {QStringLiteral("--id"), QStringLiteral("1"), QStringLiteral("--seconds"),
                    QString::number(seconds), QStringLiteral("--log"),
                    QDir(folder).filePath(QStringLiteral("terminal.log")),
                    QStringLiteral("--only-new"), QStringLiteral("--linger-every"),
                    QStringLiteral("1000")});
}

class AuditOutage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = qEnvironmentVariable("JUNTAMESA_TEST_PG_DIR");
        if (m_folder.isEmpty()) {
            if (enginesRequired())
                FAIL() << "JUNTAMESA_TEST_PG_DIR is needed to stop and start the server";
            GTEST_SKIP() << "JUNTAMESA_TEST_PG_DIR is not set";
        }
        m_db = std::make_unique<TestDatabase>(Engine::PostgreSQL);
        JUNTAMESA_SKIP_UNLESS_AVAILABLE(*m_db);
    }
    void TearDown() override { closeFiscalConnection(); }

    QString m_folder;
    std::unique_ptr<TestDatabase> m_db;
};

// A one-second restart, shorter than the retries: the entry is written, nothing waits.
TEST_F(AuditOutage, AShortOutageIsRiddenOutByTheRetries)
{
    ASSERT_EQ(logGrouping(QUuid::createUuid(), QStringLiteral("antes")), AuditWrite::Written);
    QProcess restart;
    stopServer(restart, m_folder, m_db->connectionString(), 1);
    EXPECT_EQ(logGrouping(QUuid::createUuid(), QStringLiteral("durante")), AuditWrite::Written);
    ASSERT_TRUE(restart.waitForFinished(60000));
    EXPECT_TRUE(AuditOutbox(AuditOutbox::directoryFor(m_db->connectionString())).isEmpty());
    m_db->admin().setConnected(false);
    m_db->admin().setConnected(true);
    EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM LOGCONTROLEACESSO")),
              QStringLiteral("2"));
}

TEST_F(AuditOutage, AServerStoppedBetweenCommitAndAuditLeavesOneEntryAndOneGroup)
{
    TestDatabase &db = *m_db;
    const QString &folder = m_folder;
    StoreBuilder(db).mesaOcupada(QStringLiteral("01")).mesaOcupada(QStringLiteral("02"));
    TrdmJuntarMesa module;
    rdmJuntarMesa = &module;
    module.adcJuntarMesa.setConnected(true);
    const QUuid operation = QUuid::createUuid();
    GroupingOutcome outcome;
    ASSERT_TRUE(succeeded(setICriaJuncao(F, L, QStringLiteral("02_01_"), operation, &outcome)));
    ASSERT_EQ(logGrouping(QUuid::createUuid(), QStringLiteral("antes")), AuditWrite::Written)
        << "the package's connection is open when the server goes";

    // Down for 8 s: longer than the retries of the audit write.
    QProcess restart;
    stopServer(restart, folder, db.connectionString(), 8);
    EXPECT_EQ(logGrouping(operation, QStringLiteral("Mesas agrupadas: 02_01_")),
              AuditWrite::Pending);
    const AuditOutbox outbox(AuditOutbox::directoryFor(db.connectionString()));
    EXPECT_EQ(outbox.pending().size(), 1);

    ASSERT_TRUE(restart.waitForFinished(60000));
    ASSERT_EQ(restart.exitCode(), 0) << restart.readAllStandardError().toStdString();
    EXPECT_EQ(drainAuditOutbox(), 1) << "the next screen opening writes it";
    EXPECT_EQ(drainAuditOutbox(), 0);
    EXPECT_TRUE(outbox.isEmpty());

    // The same confirmation sent again, on a fresh session as a new screen would open, finds
    // its group instead of writing a second one.
    module.adcJuntarMesa.setConnected(false);
    module.adcJuntarMesa.setConnected(true);
    GroupingOutcome again;
    ASSERT_TRUE(succeeded(setICriaJuncao(F, L, QStringLiteral("02_01_"), operation, &again)));
    EXPECT_TRUE(again.alreadyWritten);
    EXPECT_EQ(again.NRJUNMESA, outcome.NRJUNMESA);

    db.admin().setConnected(false);
    db.admin().setConnected(true);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM JUNCAOMESA")), QStringLiteral("1"));
    EXPECT_EQ(db.rows(QStringLiteral("SELECT DSDETALHE FROM LOGCONTROLEACESSO WHERE OPERATIONID "
                                     "= '%1'")
                          .arg(operation.toString(QUuid::WithoutBraces))),
              QList<QStringList> {{QStringLiteral("Mesas agrupadas: 02_01_")}});
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM LOGCONTROLEACESSO")),
              QStringLiteral("2"));
    rdmJuntarMesa = nullptr;
}

// The sessions waiting for the log, which the test holds.
const QString WaitingForLog = QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE NOT granted AND "
                                             "relation = 'logcontroleacesso'::regclass");

// The terminal is killed while its audit write waits for the log (held by the test) and its group
// is committed: the entry it kept before the write is written by the next screen opening, once,
// naming the tables grouped, and no second group is written.
TEST_F(AuditOutage, ATerminalKilledAfterTheCommitLeavesItsEntryToTheNextOpening)
{
    TestDatabase &db = *m_db;
    StoreBuilder(db).mesaOcupada(QStringLiteral("01")).mesaOcupada(QStringLiteral("02"));
    QTemporaryDir folder;
    const AuditOutbox outbox(AuditOutbox::directoryFor(db.connectionString()));
    AdoConnection holder(QStringLiteral("PostgreSQL"));
    holder.setConnectionString(db.connectionString());
    holder.setConnected(true);
    holder.beginTrans();
    holder.execute(QStringLiteral("LOCK TABLE LOGCONTROLEACESSO IN EXCLUSIVE MODE"));

    QProcess terminal;
    startTerminal(terminal, folder.path(), 60);
    ASSERT_TRUE(
        becomes(db, QStringLiteral("SELECT COUNT(*) FROM MESAJUNCAO"), QStringLiteral("2")));
    ASSERT_TRUE(becomes(db, WaitingForLog, QStringLiteral("1")));
    terminal.kill();
    ASSERT_TRUE(terminal.waitForFinished(10000));
    // The server ends the dead terminal's waiting session, as it does once it sees it gone.
    db.scalar(QStringLiteral("SELECT COUNT(pg_terminate_backend(pid)) FROM pg_locks WHERE NOT "
                             "granted AND relation = 'logcontroleacesso'::regclass"));
    ASSERT_TRUE(becomes(db, WaitingForLog, QStringLiteral("0")));
    holder.rollbackTrans();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM LOGCONTROLEACESSO")),
              QStringLiteral("0"));
    ASSERT_EQ(outbox.pending().size(), 1) << "the entry was kept before the write";

    QProcess next;
    startTerminal(next, folder.path(), 0);
    ASSERT_TRUE(next.waitForFinished(60000));
    EXPECT_EQ(next.exitCode(), 0);
    EXPECT_TRUE(outbox.isEmpty());
    const QList<QStringList> entries
        = db.rows(QStringLiteral("SELECT L.DSDETALHE FROM LOGCONTROLEACESSO L, JUNCAOMESA J WHERE "
                                 "L.OPERATIONID = J.OPERATIONID"));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Mesas agrupadas: (02_01_|01_02_)$"))
                    .match(entries.first().first())
                    .hasMatch())
        << entries.first().first().toStdString();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM LOGCONTROLEACESSO")),
              QStringLiteral("1"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM JUNCAOMESA")), QStringLiteral("1"));
}

// `juntamesa setDesfazJuncao` and `setRetiraMesa` as processes, killed while their audit write
// waits for the log (held by the test) and their write is committed: the entry they kept before
// the write is written by the next drain, once, naming the tables the write freed, which only the
// write's history rows still tell.
TEST_F(AuditOutage, AnUndoKilledAfterTheCommitLeavesItsEntryToTheNextDrain)
{
    struct Killed
    {
        const char *name;
        QStringList arguments;
        const char *members; // MESAJUNCAO's rows once the write committed
        const char *detail;
    };
    const Killed cases[] = {
        {"an undo",
         {QStringLiteral("setDesfazJuncao"), F, L, QStringLiteral("7")},
         "0",
         "Agrupamento desfeito nº 7, mesas liberadas: 01, 02, 03."},
        {"a take-out",
         {QStringLiteral("setRetiraMesa"), F, L, QStringLiteral("7"), QStringLiteral("02")},
         "2",
         "Mesa 02 retirada do agrupamento nº 7, mesas liberadas: 02."},
    };
    TestDatabase &db = *m_db;
    const AuditOutbox outbox(AuditOutbox::directoryFor(db.connectionString()));
    StoreBuilder(db).mesasOcupadas({"01", "02", "03"});
    for (const Killed &killed : cases) {
        SCOPED_TRACE(killed.name);
        db.exec(QStringLiteral("DELETE FROM LOGCONTROLEACESSO"));
        StoreBuilder(db).grupo(QStringLiteral("7"),
                               {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")});
        AdoConnection holder(QStringLiteral("PostgreSQL"));
        holder.setConnectionString(db.connectionString());
        holder.setConnected(true);
        holder.beginTrans();
        holder.execute(QStringLiteral("LOCK TABLE LOGCONTROLEACESSO IN EXCLUSIVE MODE"));

        const std::unique_ptr<QProcess> command = startCli(killed.arguments, db.connectionString());
        ASSERT_TRUE(becomes(db, QStringLiteral("SELECT COUNT(*) FROM MESAJUNCAO"),
                            QString::fromLatin1(killed.members)));
        ASSERT_TRUE(becomes(db, WaitingForLog, QStringLiteral("1")));
        command->kill();
        ASSERT_TRUE(command->waitForFinished(10000));
        db.scalar(QStringLiteral("SELECT COUNT(pg_terminate_backend(pid)) FROM pg_locks WHERE NOT "
                                 "granted AND relation = 'logcontroleacesso'::regclass"));
        ASSERT_TRUE(becomes(db, WaitingForLog, QStringLiteral("0")));
        holder.rollbackTrans();
        ASSERT_EQ(outbox.pending().size(), 1) << "the entry was kept before the write";
        // Which tables it freed is known once the drain reads the write's history.
        const Outcome listed = runCli({QStringLiteral("audit")}, db.connectionString());
        EXPECT_TRUE(listed.out.contains(QStringLiteral("mesas liberadas: (a confirmar).")))
            << listed.out.toStdString();

        EXPECT_EQ(drainAuditOutbox(), 1);
        EXPECT_EQ(drainAuditOutbox(), 0);
        EXPECT_TRUE(outbox.isEmpty());
        EXPECT_EQ(db.rows(QStringLiteral("SELECT CDOPERACAO, DSDETALHE FROM LOGCONTROLEACESSO")),
                  (QList<QStringList> {{killed.arguments.first() == QStringLiteral("setRetiraMesa")
                                            ? QStringLiteral("RET_MES")
                                            : QStringLiteral("DES_MES"),
                                        QString::fromUtf8(killed.detail)}}));
        db.exec(QStringLiteral("DELETE FROM MESAJUNCAO"));
        db.exec(QStringLiteral("DELETE FROM JUNCAOMESA"));
    }
}

// An entry kept before a group write stays while the write may still run, and is dropped, never
// written, once the write is over without a commit.
TEST_F(AuditOutage, AnEntryKeptBeforeAWriteThatNeverCommittedIsDropped)
{
    const AuditOutbox outbox(AuditOutbox::directoryFor(m_db->connectionString()));
    {
        const AuditIntent intent(QUuid::createUuid(), F, QStringLiteral("001"),
                                 QStringLiteral("AGR_MES"), QStringLiteral("0042"),
                                 QStringLiteral("João"), 0, QStringLiteral("Agrupamento de mesa."),
                                 QStringLiteral("Mesas agrupadas: 02_01_"),
                                 QStringLiteral("02_01_"));
        ASSERT_TRUE(intent.kept());
        EXPECT_EQ(drainAuditOutbox(), 0);
        EXPECT_EQ(outbox.pending().size(), 1) << "a write still running keeps its entry";
    }
    EXPECT_EQ(drainAuditOutbox(), 0);
    EXPECT_TRUE(outbox.isEmpty());
    EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM LOGCONTROLEACESSO")),
              QStringLiteral("0"));
}

// A terminal that ended after the commit without its audit write: the next drain writes the kept
// entry once, naming only the tables the write grouped (table 03 was in a group already).
TEST_F(AuditOutage, AnEntryKeptBeforeACommittedWriteNamesTheTablesItGrouped)
{
    StoreBuilder(*m_db)
        .mesaOcupada(QStringLiteral("01"))
        .mesaOcupada(QStringLiteral("02"))
        .mesaOcupada(QStringLiteral("03"))
        .grupo(QStringLiteral("9"), {QStringLiteral("03")});
    TrdmJuntarMesa module;
    rdmJuntarMesa = &module;
    const auto detach = qScopeGuard([] { rdmJuntarMesa = nullptr; });
    module.adcJuntarMesa.setConnected(true);
    const QUuid operation = QUuid::createUuid();
    const QString list = QStringLiteral("03_02_01_");
    {
        const AuditIntent intent(operation, F, QStringLiteral("001"), QStringLiteral("AGR_MES"),
                                 QStringLiteral("0042"), QStringLiteral("João"), 0,
                                 QStringLiteral("Agrupamento de mesa."),
                                 QStringLiteral("Mesas agrupadas: ") + list, list);
        ASSERT_TRUE(intent.kept());
        ASSERT_TRUE(succeeded(setICriaJuncao(F, L, list, operation, nullptr)));
    }
    EXPECT_EQ(drainAuditOutbox(), 1);
    EXPECT_EQ(drainAuditOutbox(), 0);
    EXPECT_EQ(m_db->rows(QStringLiteral("SELECT DSDETALHE FROM LOGCONTROLEACESSO WHERE "
                                        "OPERATIONID = '%1'")
                             .arg(operation.toString(QUuid::WithoutBraces))),
              QList<QStringList> {{QStringLiteral("Mesas agrupadas: 02_01_")}});
}

} // namespace
