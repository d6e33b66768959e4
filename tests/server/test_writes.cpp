#include "DatabaseFixture.h"
#include "PacketText.h"
#include "StoreBuilder.h"
#include "server/Srv_Dul47152.h"
#include "server/Statements.h"
#include "server/TrdmJuntarMesa.h"

#include <QSqlDriver>
#include <sqlite3.h>

using namespace juntamesa;
using namespace juntamesa::testing;

namespace {

const QString F = QStringLiteral("0001");
const QString L = QStringLiteral("01");

class Writes : public DataServiceTest
{
protected:
    QList<QStringList> groups()
    {
        return db().rows(QStringLiteral(
            "SELECT CDFILIAL, CDLOJA, NRJUNMESA FROM JUNCAOMESA ORDER BY NRJUNMESA"));
    }
    QStringList members(const QString &group)
    {
        QStringList tables;
        for (const QStringList &row :
             db().rows(QStringLiteral(
                           "SELECT NRMESA FROM MESAJUNCAO WHERE NRJUNMESA = '%1' ORDER BY NRMESA")
                           .arg(group)))
            tables.append(row.first());
        return tables;
    }
    QString seat(const QString &sale, const QString &item, const QString &ticket)
    {
        return db().scalar(
            QStringLiteral("SELECT NRLUGARMESA FROM ITCOMANDAVEN WHERE NRVENDAREST = '%1' "
                           "AND NRPRODCOMVEN = '%2' AND NRCOMANDA = '%3'")
                .arg(sale, item, ticket));
    }
};

TEST_P(Writes, NewGroupTakesTheListedEligibleTablesAndTheNextNumber)
{
    StoreBuilder(db())
        .mesaOcupada(QStringLiteral("01"))
        .mesaOcupada(QStringLiteral("02"))
        .mesaOcupada(QStringLiteral("03"))
        .mesaOcupada(QStringLiteral("04"));

    ASSERT_TRUE(succeeded(setICriaJuncao(F, L, QStringLiteral("03_02_01_"))));
    ASSERT_TRUE(succeeded(setICriaJuncao(F, L, QStringLiteral("04_"))));

    EXPECT_EQ(groups(),
              (QList<QStringList> {{F, L, QStringLiteral("1")}, {F, L, QStringLiteral("2")}}));
    EXPECT_EQ(members(QStringLiteral("1")),
              (QStringList {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")}));
    EXPECT_EQ(members(QStringLiteral("2")), QStringList {QStringLiteral("04")});
}

TEST_P(Writes, TablesNoLongerEligibleAreLeftOutSilently)
{
    StoreBuilder(db())
        .mesaOcupada(QStringLiteral("01"))
        .mesaOcupada(QStringLiteral("02"))
        .mesa(QStringLiteral("03"), QStringLiteral("L")) // no longer occupied
        .venda(QStringLiteral("V03"), QStringLiteral("03"))
        .comanda(QStringLiteral("C03"), QStringLiteral("V03"))
        .mesa(QStringLiteral("04")) // its sale has closed
        .venda(QStringLiteral("V04"), QStringLiteral("04"), 2, true)
        .comanda(QStringLiteral("C04"), QStringLiteral("V04"))
        .mesa(QStringLiteral("05")) // no RES or PKR ticket
        .venda(QStringLiteral("V05"), QStringLiteral("05"))
        .comanda(QStringLiteral("C05"), QStringLiteral("V05"), QStringLiteral("DELIVERY"))
        .mesa(QStringLiteral("06")) // a PKR ticket counts
        .venda(QStringLiteral("V06"), QStringLiteral("06"))
        .comanda(QStringLiteral("C06"), QStringLiteral("V06"), QStringLiteral("PKR 12"))
        .mesaOcupada(QStringLiteral("07")) // put into a group by another terminal meanwhile
        .grupo(QStringLiteral("9"), {QStringLiteral("07")});

    ASSERT_TRUE(succeeded(setICriaJuncao(F, L, QStringLiteral("07_06_05_04_03_02_01_"))));

    EXPECT_EQ(members(QStringLiteral("1")),
              (QStringList {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("06")}));
    EXPECT_EQ(members(QStringLiteral("9")), QStringList {QStringLiteral("07")});
}

TEST_P(Writes, AListMatchingNothing)
{
    StoreBuilder(db()).mesaOcupada(QStringLiteral("01")).grupo(QStringLiteral("4"), {});

    ASSERT_TRUE(succeeded(setICriaJuncao(F, L, QStringLiteral("77_"))));
    EXPECT_EQ(groups().size(), 2) << "the new group is created without members";
    EXPECT_TRUE(members(QStringLiteral("5")).isEmpty());

    ASSERT_TRUE(succeeded(setInsereMesa(F, L, QStringLiteral("4"), QStringLiteral("88_"))));
    EXPECT_TRUE(members(QStringLiteral("4")).isEmpty());
}

TEST_P(Writes, TwoReservationTicketsInsertTheTableOnce)
{
    StoreBuilder(db())
        .mesaOcupada(QStringLiteral("01"))
        .comanda(QStringLiteral("C01b"), QStringLiteral("V01"), QStringLiteral("PKR"))
        .mesaOcupada(QStringLiteral("02"))
        .venda(QStringLiteral("V02b"), QStringLiteral("02")) // a second open sale
        .comanda(QStringLiteral("C02b"), QStringLiteral("V02b"));

    ASSERT_TRUE(succeeded(setICriaJuncao(F, L, QStringLiteral("02_01_"))));
    EXPECT_EQ(members(QStringLiteral("1")),
              (QStringList {QStringLiteral("01"), QStringLiteral("02")}));
}

TEST_P(Writes, TableNumbersOfDifferentWidthsMatchWholeEntriesOnly)
{
    StoreBuilder(db())
        .mesaOcupada(QStringLiteral("1"))
        .mesaOcupada(QStringLiteral("11"))
        .mesaOcupada(QStringLiteral("2"))
        .mesaOcupada(QStringLiteral("112"))
        .grupo(QStringLiteral("50"), {});

    ASSERT_TRUE(succeeded(setICriaJuncao(F, L, QStringLiteral("112_11_"))));
    EXPECT_EQ(members(QStringLiteral("1")),
              (QStringList {QStringLiteral("11"), QStringLiteral("112")}))
        << "table 1 and table 2 are inside other entries, but nobody selected them";

    ASSERT_TRUE(succeeded(setInsereMesa(F, L, QStringLiteral("50"), QStringLiteral("2_"))));
    EXPECT_EQ(members(QStringLiteral("50")), QStringList {QStringLiteral("2")});
}

TEST_P(Writes, AddingToAGroupWritesNoGroupRow)
{
    StoreBuilder(db())
        .mesaOcupada(QStringLiteral("01"))
        .mesaOcupada(QStringLiteral("04"))
        .mesaOcupada(QStringLiteral("05"))
        .grupo(QStringLiteral("12"), {QStringLiteral("01")});

    ASSERT_TRUE(succeeded(setInsereMesa(F, L, QStringLiteral("12"), QStringLiteral("05_04_"))));
    EXPECT_EQ(groups().size(), 1);
    EXPECT_EQ(members(QStringLiteral("12")),
              (QStringList {QStringLiteral("01"), QStringLiteral("04"), QStringLiteral("05")}));
}

TEST_P(Writes, GroupNumbersSkipNumbersAlreadyInUse)
{
    StoreBuilder(db())
        .mesaOcupada(QStringLiteral("01"))
        .mesaOcupada(QStringLiteral("02"))
        .grupo(QStringLiteral("1"), {})
        .grupo(QStringLiteral("2"), {})
        .grupo(QStringLiteral("7"), {})
        .grupo(QStringLiteral("ABC"), {});
    StoreBuilder(db(), F, QStringLiteral("02")).grupo(QStringLiteral("8"), {});

    ASSERT_TRUE(succeeded(setICriaJuncao(F, L, QStringLiteral("01_"))));
    ASSERT_TRUE(succeeded(setICriaJuncao(F, L, QStringLiteral("02_"))));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT NRJUNMESA FROM MESAJUNCAO WHERE NRMESA = '01'")),
              QStringLiteral("8"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT NRJUNMESA FROM MESAJUNCAO WHERE NRMESA = '02'")),
              QStringLiteral("9"));
}

TEST_P(Writes, GroupNumbersStopAtTenDigitsWithAnErrorAndNoRow)
{
    StoreBuilder(db()).mesaOcupada(QStringLiteral("01"));
    db().exec(
        QStringLiteral("INSERT INTO VEKPROXCODIGO (CDFILIAL, CDLOJA, CDCONTADOR, NRULTCODIGO) "
                       "VALUES ('0001', '01', 'NRJUNMESA', 9999999998)"));

    ASSERT_TRUE(succeeded(setICriaJuncao(F, L, QStringLiteral("77_"))));
    EXPECT_EQ(groups().last().last(), QStringLiteral("9999999999"));

    const ResultVariant result = setICriaJuncao(F, L, QStringLiteral("01_"));
    ASSERT_TRUE(isErrorText(result));
    EXPECT_TRUE(std::get<QString>(result).contains(QStringLiteral("limite")));
    EXPECT_EQ(groups().size(), 1);
    EXPECT_TRUE(db().rows(QStringLiteral("SELECT * FROM MESAJUNCAO")).isEmpty());
}

// A membership insert that fails after the group row: nothing stays, not even the number.
TEST_P(Writes, AFailureAfterTheGroupRowLeavesNothingBehind)
{
    StoreBuilder(db()).mesaOcupada(QStringLiteral("01")).mesaOcupada(QStringLiteral("02"));
    const bool sqlite = GetParam() == Engine::SQLite;
    if (sqlite) {
        db().exec(QStringLiteral(
            "CREATE TRIGGER falha BEFORE INSERT ON MESAJUNCAO WHEN NEW.NRMESA = '02' "
            "BEGIN SELECT RAISE(ABORT, 'falha injetada'); END"));
    } else {
        db().exec(
            QStringLiteral("CREATE OR REPLACE FUNCTION falha() RETURNS trigger AS $$ BEGIN "
                           "IF NEW.NRMESA = '02' THEN RAISE EXCEPTION 'falha injetada'; END IF; "
                           "RETURN NEW; END $$ LANGUAGE plpgsql"));
        db().exec(QStringLiteral("CREATE TRIGGER falha BEFORE INSERT ON MESAJUNCAO FOR EACH ROW "
                                 "EXECUTE FUNCTION falha()"));
    }

    const ResultVariant result = setICriaJuncao(F, L, QStringLiteral("02_01_"));
    db().exec(sqlite ? QStringLiteral("DROP TRIGGER falha")
                     : QStringLiteral("DROP TRIGGER falha ON MESAJUNCAO"));

    ASSERT_TRUE(isErrorText(result));
    EXPECT_TRUE(std::get<QString>(result).contains(QStringLiteral("falha injetada")));
    EXPECT_TRUE(groups().isEmpty());
    EXPECT_TRUE(db().rows(QStringLiteral("SELECT * FROM MESAJUNCAO")).isEmpty());
    EXPECT_FALSE(rdmJuntarMesa->adcJuntarMesa.inTransaction());

    ASSERT_TRUE(succeeded(setICriaJuncao(F, L, QStringLiteral("02_01_"))));
    EXPECT_EQ(groups(), (QList<QStringList> {{F, L, QStringLiteral("1")}}))
        << "the rolled-back group gave its number back";
}

// The unique membership index catches a table that slipped into two groups at once.
TEST_P(Writes, ADuplicateMembershipFailsTheWholeAddition)
{
    StoreBuilder(db())
        .mesaOcupada(QStringLiteral("01"))
        .mesaOcupada(QStringLiteral("02"))
        .grupo(QStringLiteral("3"), {})
        .grupo(QStringLiteral("99"), {QStringLiteral("02")});
    // The matching query would leave 02 out; bypass it to reach the index.
    rdmJuntarMesa->adqValMesaJun.setSql(QStringLiteral(
        "SELECT NRMESA FROM MESA WHERE CDFILIAL = :P_CDFILIAL AND CDLOJA = :P_CDLOJA AND "
        "NRMESA <> :P_NRMESA ORDER BY NRMESA"));

    const ResultVariant result = setInsereMesa(F, L, QStringLiteral("3"), QStringLiteral("x"));
    ASSERT_TRUE(isErrorText(result));
    EXPECT_TRUE(std::get<QString>(result).contains(QStringLiteral("outro agrupamento")))
        << std::get<QString>(result).toStdString();
    EXPECT_TRUE(members(QStringLiteral("3")).isEmpty());
}

TEST_P(Writes, SeatUpdateWritesTwoDigitsUpToNine)
{
    StoreBuilder(db()).mesaOcupada(
        QStringLiteral("01"), 2,
        {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04")});
    struct Case
    {
        const char *item;
        const char *oldSeat;
        int newSeat;
        const char *written;
    };
    const Case cases[] = {
        {"1", "01", 0, "00"}, {"2", "02", 9, "09"}, {"3", "03", 10, "10"}, {"4", "04", 105, "105"}};
    for (const Case &c : cases) {
        ASSERT_TRUE(
            succeeded(setNrLugarMesa(F, L, QStringLiteral("V01"), QString::fromLatin1(c.item),
                                     QString::fromLatin1(c.oldSeat), c.newSeat)));
        EXPECT_EQ(seat(QStringLiteral("V01"), QString::fromLatin1(c.item), QStringLiteral("C01")),
                  QString::fromLatin1(c.written));
    }
}

TEST_P(Writes, SeatUpdateMatchesSaleItemAndOldSeatOnEveryTicket)
{
    StoreBuilder(db())
        .mesaOcupada(QStringLiteral("01"), 2, {QStringLiteral("01")})
        .comanda(QStringLiteral("C01b"), QStringLiteral("V01"))
        .item(QStringLiteral("C01b"), QStringLiteral("1"), QStringLiteral("V01"),
              QStringLiteral("01"))
        .mesaOcupada(QStringLiteral("02"), 2, {QStringLiteral("01")});

    ASSERT_TRUE(succeeded(
        setNrLugarMesa(F, L, QStringLiteral("V01"), QStringLiteral("1"), QStringLiteral("01"), 5)));
    EXPECT_EQ(seat(QStringLiteral("V01"), QStringLiteral("1"), QStringLiteral("C01")),
              QStringLiteral("05"));
    EXPECT_EQ(seat(QStringLiteral("V01"), QStringLiteral("1"), QStringLiteral("C01b")),
              QStringLiteral("05"));
    EXPECT_EQ(seat(QStringLiteral("V02"), QStringLiteral("1"), QStringLiteral("C02")),
              QStringLiteral("01"));

    // An item that no longer has the old seat: success, nothing changes.
    ASSERT_TRUE(succeeded(
        setNrLugarMesa(F, L, QStringLiteral("V01"), QStringLiteral("1"), QStringLiteral("01"), 7)));
    EXPECT_EQ(seat(QStringLiteral("V01"), QStringLiteral("1"), QStringLiteral("C01")),
              QStringLiteral("05"));
}

TEST_P(Writes, TablePositionGoesToTheSale)
{
    StoreBuilder(db()).mesaOcupada(QStringLiteral("01")).mesaOcupada(QStringLiteral("02"));
    ASSERT_TRUE(succeeded(setNrPesMesaVen(F, L, QStringLiteral("01"), QStringLiteral("V01"), 3)));
    EXPECT_EQ(
        db().rows(QStringLiteral("SELECT NRVENDAREST, NRPOSICAOMESA FROM VENDAREST ORDER BY 1")),
        (QList<QStringList> {{QStringLiteral("V01"), QStringLiteral("3")},
                             {QStringLiteral("V02"), QString()}}));
}

// The SQL Server text of the matching query, run with CHARINDEX and CONCAT provided here.
TEST_P(Writes, TheSqlServerMatchingTextSelectsTheSameTables)
{
    // PostgreSQL cannot type a parameter handed to its variadic CONCAT; SQLite runs the text.
    if (GetParam() != Engine::SQLite)
        GTEST_SKIP() << "the SQL Server text runs on SQLite with CHARINDEX and CONCAT added";
    AdoConnection &connection = rdmJuntarMesa->adcJuntarMesa;
    {
        sqlite3 *handle
            = *static_cast<sqlite3 *const *>(connection.database().driver()->handle().constData());
        auto charindex = [](sqlite3_context *context, int, sqlite3_value **argv) {
            const std::string needle = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
            const std::string haystack
                = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
            const auto at = haystack.find(needle);
            sqlite3_result_int(context, at == std::string::npos ? 0 : int(at) + 1);
        };
        auto concat = [](sqlite3_context *context, int argc, sqlite3_value **argv) {
            std::string text;
            for (int i = 0; i < argc; ++i) {
                if (const unsigned char *part = sqlite3_value_text(argv[i]))
                    text += reinterpret_cast<const char *>(part);
            }
            sqlite3_result_text(context, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
        };
        ASSERT_EQ(sqlite3_create_function(handle, "CHARINDEX", 2, SQLITE_UTF8, nullptr, charindex,
                                          nullptr, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_create_function(handle, "CONCAT", -1, SQLITE_UTF8, nullptr, concat,
                                          nullptr, nullptr),
                  SQLITE_OK);
    }
    rdmJuntarMesa->adqValMesaJun.setSql(rdmJuntarMesa->assValMesaJun.SQLMSSQL());
    StoreBuilder(db())
        .mesaOcupada(QStringLiteral("1"))
        .mesaOcupada(QStringLiteral("11"))
        .mesaOcupada(QStringLiteral("12"))
        .grupo(QStringLiteral("3"), {QStringLiteral("12")});

    ASSERT_TRUE(succeeded(setICriaJuncao(F, L, QStringLiteral("12_11_"))));
    EXPECT_EQ(members(QStringLiteral("1")), QStringList {QStringLiteral("11")});
}

TEST_P(Writes, TheMatchingQueryHasTheTextOfTheConnectedDialect)
{
    const TrdmJuntarMesa &dm = *rdmJuntarMesa;
    const Dialect expected = GetParam() == Engine::SQLite ? Dialect::SQLite : Dialect::PostgreSQL;
    EXPECT_EQ(dm.adcJuntarMesa.dialect(), expected);
    EXPECT_EQ(dm.adqValMesaJun.sql(), statements::adqValMesaJun.forDialect(expected));
    EXPECT_EQ(dm.adqValMesaJun.parameterNames(),
              (QStringList {QStringLiteral("P_CDFILIAL"), QStringLiteral("P_CDLOJA"),
                            QStringLiteral("P_NRMESA")}));
}

INSTANTIATE_TEST_SUITE_P(Engines, Writes, ::testing::ValuesIn(allEngines()), engineName);

} // namespace
