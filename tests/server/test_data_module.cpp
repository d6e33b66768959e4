// The data module's connection, transactions and statements.
#include "DatabaseFixture.h"
#include "PacketText.h"
#include "StoreBuilder.h"
#include "platform/AdoStatement.h"
#include "platform/DatabaseError.h"
#include "platform/TDataSetProvider.h"
#include "server/Srv_Dul47152.h"
#include "server/TrdmJuntarMesa.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <optional>

using namespace juntamesa;
using namespace juntamesa::testing;

namespace {

class DataModule : public DataServiceTest
{
protected:
    int groups() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM JUNCAOMESA")).toInt(); }
    void insertGroup(const QString &number)
    {
        AdoCommand insert(rdmJuntarMesa->adcJuntarMesa,
                          QStringLiteral("INSERT INTO JUNCAOMESA (CDFILIAL, CDLOJA, NRJUNMESA) "
                                         "VALUES ('0001', '01', :P_NRJUNMESA)"));
        insert.setParameter(QStringLiteral("P_NRJUNMESA"), number);
        insert.execute();
    }
};

// There is no nesting: a second StartTrans joins the open transaction and the first
// CommitTrans or RollbackTrans ends it.
TEST_P(DataModule, TransactionsDoNotNest)
{
    TrdmJuntarMesa &dm = *rdmJuntarMesa;
    dm.StartTrans();
    dm.StartTrans();
    insertGroup(QStringLiteral("1"));
    dm.CommitTrans();
    EXPECT_FALSE(dm.adcJuntarMesa.inTransaction());
    EXPECT_EQ(groups(), 1);
    EXPECT_NO_THROW(dm.CommitTrans());
    EXPECT_NO_THROW(dm.RollbackTrans());

    dm.StartTrans();
    insertGroup(QStringLiteral("2"));
    dm.RollbackTrans();
    dm.RollbackTrans();
    EXPECT_EQ(groups(), 1) << "the rollback undid the second group";
}

// Another terminal must be able to write while this screen is open: no read keeps a snapshot
// or a lock after its call.
TEST_P(DataModule, ReadsHoldNoLockBetweenCalls)
{
    StoreBuilder(db())
        .mesaOcupada(QStringLiteral("01"))
        .grupo(QStringLiteral("4"), {QStringLiteral("01")});
    ASSERT_TRUE(isDataPacket(getRetornaMesas(QStringLiteral("0001"), QStringLiteral("01"))));
    ASSERT_TRUE(isDataPacket(
        getPosicoesMesas(QStringLiteral("0001"), QStringLiteral("01"), QStringLiteral("4"))));
    ASSERT_FALSE(getAdiantamento("0001", "01", "01"));
    if (GetParam() == Engine::SQLite)
        db().exec(QStringLiteral("PRAGMA busy_timeout = 0"));
    else
        db().exec(QStringLiteral("SET lock_timeout = '1s'"));
    db().exec(QStringLiteral("UPDATE MESA SET NMMESA = 'outra' WHERE NRMESA = '01'"));
    db().exec(QStringLiteral("DELETE FROM MESAJUNCAO"));
    EXPECT_EQ(columnOf(packetOf(getMesas(QStringLiteral("0001"), QStringLiteral("01"))),
                       QStringLiteral("NRMESA")),
              QStringList())
        << "the next read sees the other terminal's write";
}

// A query that outlives its own time limit is cancelled with a clear text, even when the
// statement before it left the watchdog waiting for the session's much longer limit: the slow
// query would end by itself long before that limit.
TEST_P(DataModule, QueriesAreCancelledAfterTheirTimeLimit)
{
    if (GetParam() == Engine::Odbc)
        GTEST_SKIP() << "the ODBC driver offers no cancel to the watchdog";
    const bool sqlite = GetParam() == Engine::SQLite;
    const QString earlier = sqlite
        ? QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n LIMIT "
                         "200000) SELECT COUNT(*) FROM n")
        : QStringLiteral("SELECT pg_sleep(0.5)");
    const QString slow = sqlite
        ? QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                         "SELECT COUNT(*) FROM n")
        : QStringLiteral("SELECT pg_sleep(30)");
    delete rdmJuntarMesa;
    qputenv("JUNTAMESA_CONEXAO",
            (db().connectionString() + QStringLiteral(";Command Timeout=120")).toUtf8());
    rdmJuntarMesa = new TrdmJuntarMesa;
    AdoConnection &connection = rdmJuntarMesa->adcJuntarMesa;
    connection.setConnected(true);
    AdoQuery(connection, earlier).open();
    AdoQuery query(connection, slow, std::chrono::seconds {1});
    try {
        query.open();
        FAIL() << "the query was not cancelled";
    } catch (const DatabaseError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("tempo limite"))) << error.what();
    }
    // The connection is still usable afterwards.
    EXPECT_TRUE(isDataPacket(getNrJuncao(QStringLiteral("0001"), QStringLiteral("01"))));
}

TEST_P(DataModule, AWriteReturnsAnEmptyResult)
{
    StoreBuilder(db()).mesaOcupada(QStringLiteral("01"));
    EXPECT_TRUE(isEmptyResult(setNrPesMesaVen(QStringLiteral("0001"), QStringLiteral("01"),
                                              QStringLiteral("01"), QStringLiteral("V01"), 2)));
}

// Short-lived statements of one text, as the group writes make them at every call, share one
// prepared query for the session: each still answers for its own values.
TEST_P(DataModule, StatementsOfOneTextShareAPreparedQueryAndKeepTheirValues)
{
    insertGroup(QStringLiteral("1"));
    insertGroup(QStringLiteral("2"));
    AdoConnection &connection = rdmJuntarMesa->adcJuntarMesa;
    // The session's prepared statement of that text, by the name the driver gave it.
    const auto preparedName = [&] {
        AdoQuery name(connection,
                      QStringLiteral("SELECT name FROM pg_prepared_statements "
                                     "WHERE statement LIKE '%WHERE NRJUNMESA = $1%' "
                                     "AND statement NOT LIKE '%pg_prepared_statements%'"));
        return columnOf(TDataSetProvider(name).Data(), QStringLiteral("NAME"));
    };
    std::optional<QStringList> first;
    for (const char *group : {"1", "2", "3", "2"}) {
        AdoQuery query(connection,
                       QStringLiteral("SELECT NRJUNMESA FROM JUNCAOMESA "
                                      "WHERE NRJUNMESA = :P_NRJUNMESA"));
        query.setParameter(QStringLiteral("P_NRJUNMESA"), QString::fromLatin1(group));
        const QStringList found
            = columnOf(TDataSetProvider(query).Data(), QStringLiteral("NRJUNMESA"));
        EXPECT_EQ(found,
                  group == std::string_view("3") ? QStringList {}
                                                 : QStringList {QString::fromLatin1(group)});
        if (GetParam() == Engine::PostgreSQL) {
            const QStringList now = preparedName();
            EXPECT_EQ(now.size(), 1);
            EXPECT_EQ(now, first.value_or(now)) << "prepared again for group " << group;
            first = now;
        }
    }
}

// Another terminal's upgrade adds a column to a table this session reads whole: a query dropped
// after its run sees it at once; one kept may be refused once (PostgreSQL will not change a
// kept plan's columns) and is prepared again.
TEST_P(DataModule, AStatementFollowsAColumnAddedByAnotherTerminal)
{
    db().exec(QStringLiteral("DROP TABLE IF EXISTS NOTAMESA"));
    db().exec(QStringLiteral("CREATE TABLE NOTAMESA (NRMESA VARCHAR(4))"));
    AdoConnection &connection = rdmJuntarMesa->adcJuntarMesa;
    const QString everyColumn = QStringLiteral("SELECT * FROM NOTAMESA WHERE 1 = 0");
    const auto hasColumn = [&](AdoQuery &query, const QString &column) {
        query.open();
        const QSqlRecord record = query.cursor().record();
        query.close();
        return record.contains(column) || record.contains(column.toLower());
    };
    {
        AdoQuery dropped(connection, everyColumn);
        ASSERT_TRUE(hasColumn(dropped, QStringLiteral("NRMESA")));
        dropped.discard();
    }
    db().exec(QStringLiteral("ALTER TABLE NOTAMESA ADD COLUMN DSNOTA VARCHAR(10)"));
    {
        AdoQuery fresh(connection, everyColumn);
        EXPECT_TRUE(hasColumn(fresh, QStringLiteral("DSNOTA")));
    }
    db().exec(QStringLiteral("ALTER TABLE NOTAMESA ADD COLUMN DSOUTRA VARCHAR(10)"));
    AdoQuery kept(connection, everyColumn);
    try {
        hasColumn(kept, QStringLiteral("DSOUTRA"));
    } catch (const DatabaseError &) {
        // refused once where the engine keeps plans
    }
    EXPECT_TRUE(hasColumn(kept, QStringLiteral("DSOUTRA")));
    db().exec(QStringLiteral("DROP TABLE NOTAMESA"));
}

INSTANTIATE_TEST_SUITE_P(Engines, DataModule, ::testing::ValuesIn(allEngines()), engineName);

TEST(DataModuleConnection, AStringWithoutProviderTakesTheStoredOracleDefault)
{
    qputenv("JUNTAMESA_CONEXAO", "Data Source=PDV;User ID=caixa;Password=segredo-oracle");
    TrdmJuntarMesa dm;
    try {
        dm.adcJuntarMesa.setConnected(true);
        FAIL() << "no Oracle driver is installed here";
    } catch (const DatabaseError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("MSDAORA.1"))) << error.what();
        EXPECT_FALSE(error.message().contains(QStringLiteral("segredo-oracle")));
    }
    qunsetenv("JUNTAMESA_CONEXAO");
}

TEST(DataModuleConnection, WithoutTheDataModuleEveryCallAnswersWithItsErrorText)
{
    ASSERT_EQ(rdmJuntarMesa, nullptr);
    EXPECT_TRUE(isErrorText(getRetornaMesas(QStringLiteral("0001"), QStringLiteral("01"))));
    EXPECT_TRUE(isErrorText(
        setICriaJuncao(QStringLiteral("0001"), QStringLiteral("01"), QStringLiteral("01_"))));
    EXPECT_FALSE(getAdiantamento("0001", "01", "01"));
}

} // namespace

namespace {

// The server ends the screen's session between calls (a restart, a terminated backend): the
// next call finds the session gone before it writes, connects anew and succeeds.
TEST(DataModuleRecovery, ACallAfterALostSessionConnectsAgain)
{
    TestDatabase db(Engine::PostgreSQL);
    JUNTAMESA_SKIP_UNLESS_AVAILABLE(db);
    StoreBuilder(db).mesaOcupada(QStringLiteral("01")).mesaOcupada(QStringLiteral("02"));
    TrdmJuntarMesa dm;
    rdmJuntarMesa = &dm;
    dm.adcJuntarMesa.setConnected(true);
    db.exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                           "WHERE datname = current_database() AND pid <> pg_backend_pid()"));

    const ResultVariant next
        = setICriaJuncao(QStringLiteral("0001"), QStringLiteral("01"), QStringLiteral("02_01_"));
    EXPECT_TRUE(isEmptyResult(next))
        << (isErrorText(next) ? std::get<QString>(next).toStdString() : std::string());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM JUNCAOMESA")), QStringLiteral("1"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM MESAJUNCAO")), QStringLiteral("2"));
    rdmJuntarMesa = nullptr;
}

} // namespace
