// The database server lost and its synchronous standby promoted under an open screen: once the
// screen's session is back, on the new primary, its lists listen there again and hear another
// terminal's write by its notice alone.
#include "ClusterScreenTest.h"
#include "client/LiveListNotice.h"
#include "client/LiveListPoller.h"
#include "client/TfrmJuntarMesa.h"
#include "server/TrdmJuntarMesa.h"

#include <QProcess>

using namespace juntamesa;
using namespace juntamesa::testing;
using namespace std::chrono_literals;

namespace {

// Another terminal: the command line, a process of its own on the two-server string.
void otherTerminal(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(JUNTAMESA_CLI), arguments);
    ASSERT_TRUE(process.waitForFinished(60000)) << arguments.join(u' ').toStdString();
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

class LiveListsFailover : public ClusterScreenTest
{
protected:
    void SetUp() override { setUpOnCluster({"01", "02", "03", "04"}); }
};

TEST_P(LiveListsFailover, AnOpenScreenHearsTheNewPrimary)
{
    openScreen({}, [&](TfrmJuntarMesa &form) {
        LiveListPoller &poller = *form.livePoller;
        const QString firstSession = poller.listeningSession();
        ASSERT_FALSE(firstSession.isEmpty());
        ASSERT_EQ(form.cdsMesaVen.RecordCount(), 4);
        ASSERT_NE(cluster().killPrimary(), 0);
        ASSERT_NE(cluster().promote(), 0);
        poller.setInterval(200ms);
        ASSERT_TRUE(eventually(
            [&] {
                return !poller.listeningSession().isEmpty()
                    && poller.listeningSession() != firstSession;
            },
            30000));
        EXPECT_FALSE(form.lblListNotice->isVisible()) << "the lists follow again";

        // With the poll an hour away, only the notice can bring the change.
        poller.setInterval(std::chrono::hours(1));
        otherTerminal({QStringLiteral("setICriaJuncao"), QStringLiteral("0001"),
                       QStringLiteral("01"), QStringLiteral("02_01_")});
        EXPECT_TRUE(eventually([&] { return form.cdsMesaVen.RecordCount() == 2; }, 15000))
            << tablesOf(form.cdsMesaVen).join(u' ').toStdString();
    });
    const QStringList roles = cluster().status().split(u'\n');
    ASSERT_EQ(roles.size(), 2);
    EXPECT_TRUE(roles.at(1).endsWith(QStringLiteral(" primary"))) << roles.at(1).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, LiveListsFailover, ::testing::Values(Engine::PostgreSQL),
                         engineName);

} // namespace
