// Reconnection that always comes back: the real PostgreSQL server stopped and started again
// while screens are open. However many calls failed during the outage, including every call of
// a screen opened while the server was down, the next call once it is back succeeds, on the
// data module's connection and on the audit log's.
#include "DatabaseFixture.h"
#include "PacketText.h"
#include "StoreBuilder.h"
#include "platform/DatabaseError.h"
#include "server/Srv_Dul47152.h"
#include "server/TrdmJuntarMesa.h"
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

void audit(const QString &detail)
{
    LogControleAcessEntry(F, QStringLiteral("005"), QStringLiteral("AGR_MES"),
                          QStringLiteral("OP7"), QStringLiteral("Maria"), 0,
                          QStringLiteral("Junção de mesas"), detail);
}

// An audit entry the server cannot take waits in the terminal's outbox instead of failing.
bool auditWaits(const QString &detail)
{
    return writeAuditEntry(QUuid::createUuid(), F, QStringLiteral("005"), QStringLiteral("AGR_MES"),
                           QStringLiteral("OP7"), QStringLiteral("Maria"), 0,
                           QStringLiteral("Junção de mesas"), detail)
        == AuditWrite::Pending;
}

// Calls on the given module, as the screen that owns it makes them.
ResultVariant on(TrdmJuntarMesa &module, const std::function<ResultVariant()> &call)
{
    rdmJuntarMesa = &module;
    ResultVariant result = call();
    rdmJuntarMesa = nullptr;
    return result;
}

ResultVariant readTables()
{
    return getRetornaMesas(F, L);
}

class Outage : public ::testing::TestWithParam<Engine>
{
};

TEST_P(Outage, TheNextCallAfterTheServerIsBackSucceedsOnEveryConnection)
{
    const QString folder = qEnvironmentVariable("JUNTAMESA_TEST_PG_DIR");
    TestDatabase db(GetParam());
    JUNTAMESA_SKIP_UNLESS_AVAILABLE(db);
    if (folder.isEmpty())
        GTEST_SKIP() << "JUNTAMESA_TEST_PG_DIR is not set: the server cannot be restarted";
    for (const char *table : {"01", "02", "03", "04"})
        StoreBuilder(db).mesaOcupada(QString::fromLatin1(table));
    TrdmJuntarMesa open;
    open.adcJuntarMesa.setConnected(true);
    ASSERT_TRUE(isDataPacket(on(open, readTables)));
    TrdmJuntarMesa idle; // open all along, without a call during the outage
    idle.adcJuntarMesa.setConnected(true);
    audit(QStringLiteral("antes"));

    QProcess restart;
    restart.start(QStringLiteral(PG_TEST_SERVER),
                  {QStringLiteral("restart"), folder, QStringLiteral("4")});
    QElapsedTimer clock;
    clock.start();
    int failed = 0;
    while (!isErrorText(on(open, readTables)) && clock.elapsed() < 20000)
        QThread::msleep(50);
    ASSERT_LT(clock.elapsed(), 20000) << "the server never went down";

    // During the outage: several failed calls on the open screen, a screen opened while the
    // server is down, and the audit log.
    for (int i = 0; i < 3; ++i)
        failed
            += isErrorText(on(open, [] { return setICriaJuncao(F, L, QStringLiteral("02_01_")); }));
    TrdmJuntarMesa openedInOutage;
    openedInOutage.MtsDataModuleActivate();
    failed += isErrorText(on(openedInOutage, readTables));
    failed += auditWaits(QStringLiteral("durante"));
    ASSERT_TRUE(restart.waitForFinished(60000)) << "the restart did not end";
    EXPECT_EQ(restart.exitCode(), 0);
    EXPECT_EQ(failed, 5) << "every call made while the server was down failed (the audit entry "
                            "waits in the outbox)";

    EXPECT_TRUE(isDataPacket(on(idle, readTables)));
    EXPECT_TRUE(
        isEmptyResult(on(open, [] { return setICriaJuncao(F, L, QStringLiteral("02_01_")); })));
    EXPECT_TRUE(isDataPacket(on(openedInOutage, readTables)));
    EXPECT_TRUE(isEmptyResult(
        on(openedInOutage, [] { return setICriaJuncao(F, L, QStringLiteral("04_03_")); })));
    EXPECT_NO_THROW(audit(QStringLiteral("depois")));

    db.admin().reconnectIfBroken();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM MESAJUNCAO")), QStringLiteral("4"));
    EXPECT_EQ(db.rows(QStringLiteral("SELECT DSDETALHE FROM LOGCONTROLEACESSO ORDER BY NRSEQLOG")),
              (QList<QStringList> {{QStringLiteral("antes")},
                                   {QStringLiteral("durante")},
                                   {QStringLiteral("depois")}}))
        << "the entry kept during the outage is written once, before the next one";
    closeFiscalConnection();
}

INSTANTIATE_TEST_SUITE_P(Servers, Outage, ::testing::Values(Engine::PostgreSQL, Engine::Odbc),
                         engineName);

} // namespace
