// A group write whose session is cut on the network at its COMMIT: just before the COMMIT
// reaches the server (it rolls back) or just after (it commits, its reply is lost). The terminal
// cannot tell the two apart, so the answer never claims success nor that nothing was written;
// the database holds the write once or not at all.
#include "CommitCuttingProxy.h"
#include "DatabaseFixture.h"
#include "StoreBuilder.h"
#include "platform/ConnectionString.h"
#include "server/Srv_Dul47152.h"
#include "server/TrdmJuntarMesa.h"

#include <functional>

using namespace juntamesa;
using namespace juntamesa::testing;

namespace {

const QString F = QStringLiteral("0001");
const QString L = QStringLiteral("01");

class CutCommit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_db = std::make_unique<TestDatabase>(Engine::PostgreSQL);
        JUNTAMESA_SKIP_UNLESS_AVAILABLE(*m_db);
        StoreBuilder store(*m_db);
        for (const char *table : {"01", "02", "03", "04", "05", "06", "07", "08"})
            store.mesaOcupada(QString::fromLatin1(table));
        store.grupo(QStringLiteral("50"), {QStringLiteral("09"), QStringLiteral("10")});
        const QString text = m_db->connectionString();
        m_proxy = std::make_unique<CommitCuttingProxy>(
            ConnectionString::parse(text).valueOr(u"Port", QStringLiteral("5432")).toInt());
        ASSERT_NE(m_proxy->port(), 0);
        qputenv("JUNTAMESA_CONEXAO",
                (text.section(QStringLiteral("Port="), 0, 0)
                 + QStringLiteral("Port=%1;SSL Mode=disable;").arg(m_proxy->port())
                 + text.section(QStringLiteral("Port="), 1).section(u';', 1))
                    .toUtf8());
        rdmJuntarMesa = new TrdmJuntarMesa;
        rdmJuntarMesa->adcJuntarMesa.setConnected(true);
    }

    void TearDown() override
    {
        delete rdmJuntarMesa;
        rdmJuntarMesa = nullptr;
        m_proxy.reset();
        m_db.reset();
    }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<CommitCuttingProxy> m_proxy;
};

using Cut = CommitCuttingProxy::Cut;

struct WriteCase
{
    const char *name; // the fault the row catches
    Cut cut;
    std::function<ResultVariant()> write;
    const char *tables;
    int members; // of the listed tables in a group afterwards
    int newGroups;
};

TEST_F(CutCommit, AnUnknownOutcomeIsSaidSoAndNothingIsWrittenTwice)
{
    const WriteCase cases[] = {
        {"new group cut before COMMIT said to be written or lost", Cut::BeforeCommitSent,
         [] { return setICriaJuncao(F, L, QStringLiteral("02_01_")); }, "'01', '02'", 0, 0},
        {"new group whose reply was lost said to be lost", Cut::AfterCommitSent,
         [] { return setICriaJuncao(F, L, QStringLiteral("04_03_")); }, "'03', '04'", 2, 1},
        {"addition cut before COMMIT said to be written or lost", Cut::BeforeCommitSent,
         [] { return setInsereMesa(F, L, QStringLiteral("50"), QStringLiteral("06_05_")); },
         "'05', '06'", 0, 0},
        {"addition whose reply was lost said to be lost", Cut::AfterCommitSent,
         [] { return setInsereMesa(F, L, QStringLiteral("50"), QStringLiteral("08_07_")); },
         "'07', '08'", 2, 0},
    };
    for (const WriteCase &row : cases) {
        SCOPED_TRACE(row.name);
        const int groupsBefore
            = m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM JUNCAOMESA")).toInt();
        m_proxy->arm(row.cut);
        const ResultVariant result = row.write();
        ASSERT_TRUE(m_proxy->cutDone()) << "the write sent no COMMIT through the proxy";
        ASSERT_TRUE(isErrorText(result)) << "an outcome the terminal never saw reported as success";
        const QString text = std::get<QString>(result);
        EXPECT_TRUE(text.contains(QStringLiteral("confira as mesas"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Nada foi gravado"))) << text.toStdString();
        EXPECT_EQ(
            m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM MESAJUNCAO WHERE NRMESA IN (%1)")
                             .arg(QString::fromLatin1(row.tables)))
                .toInt(),
            row.members);
        EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM JUNCAOMESA")).toInt(),
                  groupsBefore + row.newGroups);
    }
}

} // namespace
