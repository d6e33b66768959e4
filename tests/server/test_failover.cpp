// The database server lost and its synchronous standby promoted under a working terminal: the
// data module, a screen left open across it and a new CLI process all reach the new primary
// through the two-server connection string, and nothing that succeeded is lost.
#include "BadConnections.h"
#include "ClusterScreenTest.h"
#include "client/TfrmJuntarMesa.h"
#include "platform/ConnectionString.h"
#include "server/Srv_Dul47152.h"
#include "server/TrdmJuntarMesa.h"
#include "shared/controls/TBlendedBitBtn.h"

#include <QProcess>
#include <QSqlQuery>

using namespace juntamesa;
using namespace juntamesa::testing;

namespace {

const QString F = QStringLiteral("0001");
const QString L = QStringLiteral("01");
const QString TRANSOK = QStringLiteral("Agrupamento realizado com sucesso.");

// The same string with its two ports swapped: the standby listed first.
QString standbyFirst(const QString &text)
{
    const ConnectionString parsed = ConnectionString::parse(text);
    const QStringList ports = parsed.valueOr(u"Port", {}).split(u',');
    return text.section(QStringLiteral("Port="), 0, 0) + QStringLiteral("Port=") + ports.value(1)
        + u',' + ports.value(0) + u';' + text.section(QStringLiteral("Port="), 1).section(u';', 1);
}

// A CLI process of its own; its error text when it fails, empty when it succeeds.
QString runCli(const QString &connectionString, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("JUNTAMESA_CONEXAO"), connectionString);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(JUNTAMESA_CLI), arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return QStringLiteral("the CLI hung");
    }
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return {};
    const QString error = QString::fromUtf8(process.readAllStandardError()).trimmed();
    return error.isEmpty() ? QStringLiteral("failed without a text") : error;
}

std::string errorOf(const ResultVariant &result)
{
    return isErrorText(result) ? std::get<QString>(result).toStdString() : std::string();
}

class Failover : public ClusterScreenTest
{
protected:
    void SetUp() override
    {
        setUpOnCluster({"01", "02", "03", "04", "05", "06", "07", "08"});
        if (IsSkipped() || HasFatalFailure())
            return;
        rdmJuntarMesa = new TrdmJuntarMesa;
        rdmJuntarMesa->adcJuntarMesa.setConnected(true);
    }

    void TearDown() override
    {
        delete rdmJuntarMesa;
        rdmJuntarMesa = nullptr;
        ScreenTest::TearDown();
    }

    // The groups as a fresh connection finds them, "group:table" each, in order.
    QStringList groupsNow()
    {
        AdoConnection connection;
        connection.setConnectionString(db().connectionString());
        connection.setConnected(true);
        QSqlQuery query(connection.database());
        query.exec(QStringLiteral("SELECT NRJUNMESA, NRMESA FROM MESAJUNCAO ORDER BY NRMESA"));
        QStringList result;
        while (query.next())
            result.append(query.value(0).toString().trimmed() + u':'
                          + query.value(1).toString().trimmed());
        return result;
    }
};

// A first server that takes the connection and never answers, as a machine that hangs does:
// after the connect timeout the session still reaches the primary listed after it.
TEST_P(Failover, AHungFirstServerCostsOnlyTheConnectTimeout)
{
    const LoopbackListener hung(8);
    ASSERT_NE(hung.port(), 0);
    const QString text = db().connectionString();
    const QString ports = ConnectionString::parse(text).valueOr(u"Port", {});
    AdoConnection connection;
    connection.setConnectionString(
        text.section(QStringLiteral("Host="), 0, 0)
        + QStringLiteral("Host=127.0.0.1,127.0.0.1,127.0.0.1;Port=%1,%2;Connect Timeout=2;")
              .arg(hung.port())
              .arg(ports)
        + text.section(QStringLiteral("Port="), 1).section(u';', 1));
    ASSERT_NO_THROW(connection.setConnected(true));
    QSqlQuery query(connection.database());
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT pg_is_in_recovery()")) && query.next());
    EXPECT_FALSE(query.value(0).toBool()) << "the session went to a standby";
}

TEST_P(Failover, EveryKindOfTerminalReachesThePromotedStandby)
{
    // Before: the write goes to the primary even with the standby listed first.
    EXPECT_EQ(runCli(standbyFirst(db().connectionString()),
                     {QStringLiteral("setICriaJuncao"), F, L, QStringLiteral("02_01_")}),
              QString());
    ASSERT_EQ(errorOf(getRetornaMesas(F, L)), "");

    // A screen open across the failover confirms on the new primary at once, on the data
    // module it connected before.
    recorder().answerNext(true);
    openScreen({}, [&](TfrmJuntarMesa &form) {
        for (const QString &table : {QStringLiteral("03"), QStringLiteral("04")}) {
            ASSERT_TRUE(form.cdsMesaVen.Locate(QStringLiteral("NRMESA"), table));
            click(form.sbtAdicionar);
        }
        ASSERT_NE(cluster().killPrimary(), 0);
        ASSERT_NE(cluster().promote(), 0);
        click(form.sbtConfirmar);
    });
    EXPECT_FALSE(recorder().texts().filter(TRANSOK).isEmpty())
        << recorder().texts().join(u'\n').toStdString();
    const QStringList roles = cluster().status().split(u'\n');
    ASSERT_EQ(roles.size(), 2);
    EXPECT_TRUE(roles.at(0).endsWith(QStringLiteral(" down"))) << roles.at(0).toStdString();
    EXPECT_TRUE(roles.at(1).endsWith(QStringLiteral(" primary"))) << roles.at(1).toStdString();

    // After: a data module connected now and a new CLI process write on the new primary.
    rdmJuntarMesa = new TrdmJuntarMesa;
    rdmJuntarMesa->adcJuntarMesa.setConnected(true);
    EXPECT_EQ(errorOf(setICriaJuncao(F, L, QStringLiteral("06_05_"))), "");
    EXPECT_EQ(runCli(db().connectionString(),
                     {QStringLiteral("setICriaJuncao"), F, L, QStringLiteral("08_07_")}),
              QString());
    EXPECT_EQ(groupsNow(),
              (QStringList {QStringLiteral("1:01"), QStringLiteral("1:02"), QStringLiteral("2:03"),
                            QStringLiteral("2:04"), QStringLiteral("3:05"), QStringLiteral("3:06"),
                            QStringLiteral("4:07"), QStringLiteral("4:08")}));
}

INSTANTIATE_TEST_SUITE_P(Engines, Failover, ::testing::Values(Engine::PostgreSQL), engineName);

} // namespace
