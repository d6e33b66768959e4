// A real PostgreSQL server stopped between a group's commit and its audit entry: the entry
// waits in the terminal's outbox, is written once when the server is back, and the grouping is
// never written twice.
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

} // namespace
