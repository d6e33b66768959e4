/*
 * Drives the calls that write groups, memberships, seats and people counts, and reads the rows
 * back with plain SQL. The Writes tests run on each engine from allEngines(), while the
 * GroupWriteRules tests call the rule functions without a database. A grouping call takes a list
 * in which an underscore follows each table number, picks the eligible tables with the matching
 * query held by the data module, and answers success or an error text. Some tests swap that query,
 * add a trigger or drop an index to reach paths that ordinary input does not. Refused writes are
 * checked against the stored rows.
 */
#include "DatabaseFixture.h"
#include "PacketText.h"
#include "StoreBuilder.h"
#include "db/DbSchema.h"
#include "platform/DatabaseError.h"
#include "server/GroupWrites.h"
#include "server/Srv_Dul47152.h"
#include "server/Statements.h"
#include "server/TrdmJuntarMesa.h"

#include <QScopeGuard>
#include <QSqlDriver>
#include <sqlite3.h>

using namespace juntamesa;
using namespace juntamesa::testing;

namespace {

const QString F = QStringLiteral("0001");
const QString L = QStringLiteral("01");

// Helpers that read the tables directly, so a wrong answer of the service cannot hide a wrong row.
class Writes : public DataServiceTest
{
protected:
    // Group numbers are stored as text and sort that way: 10 would come before 2. The tests that
    // compare whole lists stay clear of such pairs.
    QList<QStringList> groups()
    {
        return db().rows(QStringLiteral(
            "SELECT CDFILIAL, CDLOJA, NRJUNMESA FROM JUNCAOMESA ORDER BY NRJUNMESA"));
    }
    // Filters by group number only, not by store, so a number used in two stores would give the
    // members of both.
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
    // The ticket is part of the lookup because one sale can carry the same item number on several
    // tickets, such as C01 and C01b.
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
        .mesaOcupada(QStringLiteral("04"))
        .mesaOcupada(QStringLiteral("05"));

    // The list runs from high to low while members() sorts, so only the set of tables is compared.
    // No counter row exists yet, and the first number given is 1.
    ASSERT_TRUE(succeeded(setICriaJuncao(F, L, QStringLiteral("03_02_01_"))));
    ASSERT_TRUE(succeeded(setICriaJuncao(F, L, QStringLiteral("05_04_"))));

    EXPECT_EQ(groups(),
              (QList<QStringList> {{F, L, QStringLiteral("1")}, {F, L, QStringLiteral("2")}}));
    EXPECT_EQ(members(QStringLiteral("1")),
              (QStringList {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")}));
    EXPECT_EQ(members(QStringLiteral("2")),
              (QStringList {QStringLiteral("04"), QStringLiteral("05")}));
}

TEST_P(Writes, TablesNoLongerEligibleAreLeftOutWithTheirReasons)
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

    GroupingOutcome outcome;
    // A fresh operation id marks this as a new confirmation; the outcome is filled in through the
    // pointer.
    ASSERT_TRUE(succeeded(setICriaJuncao(F, L, QStringLiteral("07_06_05_04_03_02_01_"),
                                         QUuid::createUuid(), &outcome)));

    EXPECT_EQ(members(QStringLiteral("1")),
              (QStringList {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("06")}));
    // Table 07 stays where the other terminal put it and is not moved to the new group.
    EXPECT_EQ(members(QStringLiteral("9")), QStringList {QStringLiteral("07")});
    // Group 9 exists and the new group still gets 1: a higher number in use does not matter as
    // long as the next one is free.
    EXPECT_EQ(outcome.NRJUNMESA, QStringLiteral("1"));
    // The grouped tables come in ascending order, although the list named 06 first. The tables
    // left out below keep the order of the list: 07, 05, 04, 03.
    EXPECT_EQ(outcome.grouped,
              (QStringList {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("06")}));
    const QString noTicket = QStringLiteral("não tem venda aberta com comanda RES ou PKR");
    // Tables 04 and 05 share one reason, because a closed sale and a missing RES or PKR ticket
    // fail the same condition.
    EXPECT_EQ(
        outcome.leftOut,
        (QList<LeftOutTable> {{QStringLiteral("07"), QStringLiteral("já está no agrupamento 9")},
                              {QStringLiteral("05"), noTicket},
                              {QStringLiteral("04"), noTicket},
                              {QStringLiteral("03"), QStringLiteral("não está mais ocupada")}}));
}

TEST_P(Writes, TwoReservationTicketsInsertTheTableOnce)
{
    // Table 01 qualifies through two tickets of one sale, table 02 through two open sales. A plain
    // join would return each of them twice, and the second insert would break the unique
    // membership index and fail the whole group.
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

    // Looking only for the number with its separator is not enough: "1_" occurs at the end of
    // "11_" and "2_" at the end of "112_". An entry must also be bounded at its start.
    ASSERT_TRUE(succeeded(setICriaJuncao(F, L, QStringLiteral("112_11_"))));
    EXPECT_EQ(members(QStringLiteral("1")),
              (QStringList {QStringLiteral("11"), QStringLiteral("112")}))
        << "table 1 and table 2 are inside other entries, but nobody selected them";

    // One table is enough for an addition, even to a group that has no members yet; a new group
    // needs at least two.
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
    // The count stays at 1: an addition writes memberships only and takes no new number.
    EXPECT_EQ(groups().size(), 1);
    EXPECT_EQ(members(QStringLiteral("12")),
              (QStringList {QStringLiteral("01"), QStringLiteral("04"), QStringLiteral("05")}));
}

TEST_P(Writes, GroupNumbersSkipNumbersAlreadyInUse)
{
    // Number 1 is taken, so the first candidate collides. The name ABC is no number and must not
    // disturb the search for the next one.
    StoreBuilder(db())
        .mesaOcupada(QStringLiteral("01"))
        .mesaOcupada(QStringLiteral("02"))
        .grupo(QStringLiteral("1"), {})
        .grupo(QStringLiteral("2"), {})
        .grupo(QStringLiteral("7"), {})
        .grupo(QStringLiteral("ABC"), {});
    StoreBuilder(db(), F, QStringLiteral("02")).grupo(QStringLiteral("8"), {});

    StoreBuilder(db()).mesaOcupada(QStringLiteral("03")).mesaOcupada(QStringLiteral("04"));
    ASSERT_TRUE(succeeded(setICriaJuncao(F, L, QStringLiteral("03_01_"))));
    ASSERT_TRUE(succeeded(setICriaJuncao(F, L, QStringLiteral("04_02_"))));
    // The new group gets 8, one above the highest number of this store, and not 3, the first gap.
    // Group 8 of store 02 is no obstacle, as numbers are counted per store.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT NRJUNMESA FROM MESAJUNCAO WHERE NRMESA = '01'")),
              QStringLiteral("8"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT NRJUNMESA FROM MESAJUNCAO WHERE NRMESA = '02'")),
              QStringLiteral("9"));
}

TEST_P(Writes, GroupNumbersStopAtTenDigitsWithAnErrorAndNoRow)
{
    StoreBuilder(db())
        .mesaOcupada(QStringLiteral("01"))
        .mesaOcupada(QStringLiteral("02"))
        .mesaOcupada(QStringLiteral("03"))
        .mesaOcupada(QStringLiteral("04"));
    // NRULTCODIGO holds the last number given out, so the next group gets 9999999999, the largest
    // with ten digits. Values of this size do not fit into 32 bits.
    db().exec(
        QStringLiteral("INSERT INTO VEKPROXCODIGO (CDFILIAL, CDLOJA, CDCONTADOR, NRULTCODIGO) "
                       "VALUES ('0001', '01', 'NRJUNMESA', 9999999998)"));

    ASSERT_TRUE(succeeded(setICriaJuncao(F, L, QStringLiteral("02_01_"))));
    // The last column of the last row, which here is the number of the only group.
    EXPECT_EQ(groups().last().last(), QStringLiteral("9999999999"));

    // The next number would be 10000000000 with eleven digits, so the call is refused even though
    // both tables are eligible.
    const ResultVariant result = setICriaJuncao(F, L, QStringLiteral("04_03_"));
    ASSERT_TRUE(isErrorText(result));
    EXPECT_TRUE(std::get<QString>(result).contains(QStringLiteral("limite")));
    // Neither a group row nor a membership was added: one group with its two tables remains from
    // the first call.
    EXPECT_EQ(groups().size(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM MESAJUNCAO")), QStringLiteral("2"));
}

// A membership insert that fails after the group row: nothing stays, not even the number.
TEST_P(Writes, AFailureAfterTheGroupRowLeavesNothingBehind)
{
    StoreBuilder(db()).mesaOcupada(QStringLiteral("01")).mesaOcupada(QStringLiteral("02"));
    const bool sqlite = GetParam() == Engine::SQLite;
    if (sqlite) {
        // Only table 02 is rejected, so the new group's own row is accepted and has to be taken
        // back by a rollback.
        db().exec(QStringLiteral(
            "CREATE TRIGGER falha BEFORE INSERT ON MESAJUNCAO WHEN NEW.NRMESA = '02' "
            "BEGIN SELECT RAISE(ABORT, 'falha injetada'); END"));
    } else {
        // PostgreSQL needs a separate function for a trigger. It remains after the trigger is
        // dropped, and OR REPLACE lets the test run again on the same database.
        db().exec(
            QStringLiteral("CREATE OR REPLACE FUNCTION falha() RETURNS trigger AS $$ BEGIN "
                           "IF NEW.NRMESA = '02' THEN RAISE EXCEPTION 'falha injetada'; END IF; "
                           "RETURN NEW; END $$ LANGUAGE plpgsql"));
        db().exec(QStringLiteral("CREATE TRIGGER falha BEFORE INSERT ON MESAJUNCAO FOR EACH ROW "
                                 "EXECUTE FUNCTION falha()"));
    }

    const ResultVariant result = setICriaJuncao(F, L, QStringLiteral("02_01_"));
    // Dropped before the assertions: a failed ASSERT leaves the test at once, and the trigger
    // would then break later tests on a shared database. PostgreSQL also wants the table named.
    db().exec(sqlite ? QStringLiteral("DROP TRIGGER falha")
                     : QStringLiteral("DROP TRIGGER falha ON MESAJUNCAO"));

    ASSERT_TRUE(isErrorText(result));
    EXPECT_TRUE(std::get<QString>(result).contains(QStringLiteral("falha injetada")));
    EXPECT_TRUE(groups().isEmpty());
    EXPECT_TRUE(db().rows(QStringLiteral("SELECT * FROM MESAJUNCAO")).isEmpty());
    // A transaction left open would keep its locks and take in the next write.
    EXPECT_FALSE(rdmJuntarMesa->adcJuntarMesa.inTransaction());

    // The same call now works and gets number 1, so the counter is advanced in the same
    // transaction as the rows and went back with them.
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

    // The list "x" names no table. The replaced statement uses it only in NRMESA <> 'x', which
    // holds for both tables, so 01 and 02 are both inserted, and 02 already belongs to group 99.
    const ResultVariant result = setInsereMesa(F, L, QStringLiteral("3"), QStringLiteral("x"));
    ASSERT_TRUE(isErrorText(result));
    // The violated index reaches the caller as a text about another group, not as a bare database
    // message.
    EXPECT_TRUE(std::get<QString>(result).contains(QStringLiteral("outro agrupamento")))
        << std::get<QString>(result).toStdString();
    // Table 01 could have been added by itself, but its row is rolled back together with the
    // failed one.
    EXPECT_TRUE(members(QStringLiteral("3")).isEmpty());
}

TEST_P(Writes, SeatUpdateWritesTwoDigitsUpToNine)
{
    // Items 1 to 4 start on seats 01 to 04, so each case below has an item of its own and its
    // result does not depend on the case before.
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
    // Below 10 a zero is put in front, so 0 becomes 00 and 9 becomes 09. From 10 on the number is
    // written as it is, and 105 keeps its three digits.
    const Case cases[] = {
        {"1", "01", 0, "00"}, {"2", "02", 9, "09"}, {"3", "03", 10, "10"}, {"4", "04", 105, "105"}};
    for (const Case &c : cases) {
        // The old seat is part of the condition; with a different one the call would succeed and
        // change nothing.
        ASSERT_TRUE(
            succeeded(setNrLugarMesa(F, L, QStringLiteral("V01"), QString::fromLatin1(c.item),
                                     QString::fromLatin1(c.oldSeat), c.newSeat)));
        EXPECT_EQ(seat(QStringLiteral("V01"), QString::fromLatin1(c.item), QStringLiteral("C01")),
                  QString::fromLatin1(c.written));
    }
}

TEST_P(Writes, SeatUpdateMatchesSaleItemAndOldSeatOnEveryTicket)
{
    // Item 1 of sale V01 stands on two tickets, both on seat 01, and sale V02 has the same item
    // number and seat. The call names no ticket, so it must change both rows of V01 and leave V02
    // alone.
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
    // The seat is 05 by now and no longer matches the old seat 01, so 7 is not written. Sending an
    // update a second time therefore has no effect.
    EXPECT_EQ(seat(QStringLiteral("V01"), QStringLiteral("1"), QStringLiteral("C01")),
              QStringLiteral("05"));
}

TEST_P(Writes, TablePositionGoesToTheSale)
{
    StoreBuilder(db()).mesaOcupada(QStringLiteral("01")).mesaOcupada(QStringLiteral("02"));
    ASSERT_TRUE(succeeded(setNrPesMesaVen(F, L, QStringLiteral("01"), QStringLiteral("V01"), 3)));
    // V02 was never given a position; its NULL reads back as an empty string.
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
    // SQLite registers functions per connection, so they must be added to the one the data module
    // queries on.
    AdoConnection &connection = rdmJuntarMesa->adcJuntarMesa;
    {
        // For this driver the QVariant holds a sqlite3 pointer, so constData() gives a pointer to
        // that pointer and has to be dereferenced once.
        sqlite3 *handle
            = *static_cast<sqlite3 *const *>(connection.database().driver()->handle().constData());
        // Returns the position counted from 1, and 0 when the text is not found. Looking for 11 in
        // 13_12_11_ finds offset 6 and returns 7.
        auto charindex = [](sqlite3_context *context, int, sqlite3_value **argv) {
            const std::string needle = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
            const std::string haystack
                = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
            const auto at = haystack.find(needle);
            sqlite3_result_int(context, at == std::string::npos ? 0 : int(at) + 1);
        };
        // Skips NULL arguments, as CONCAT on SQL Server treats NULL as an empty string; joining
        // with || would make the whole result NULL.
        auto concat = [](sqlite3_context *context, int argc, sqlite3_value **argv) {
            std::string text;
            for (int i = 0; i < argc; ++i) {
                if (const unsigned char *part = sqlite3_value_text(argv[i]))
                    text += reinterpret_cast<const char *>(part);
            }
            // SQLITE_TRANSIENT makes SQLite copy the text at once, which is needed because the
            // local string is gone when the function returns.
            sqlite3_result_text(context, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
        };
        ASSERT_EQ(sqlite3_create_function(handle, "CHARINDEX", 2, SQLITE_UTF8, nullptr, charindex,
                                          nullptr, nullptr),
                  SQLITE_OK);
        // The argument count -1 lets the SQL text call it with any number of parts.
        ASSERT_EQ(sqlite3_create_function(handle, "CONCAT", -1, SQLITE_UTF8, nullptr, concat,
                                          nullptr, nullptr),
                  SQLITE_OK);
    }
    // Replaces only the text of the live query, so the usual write path runs with it.
    rdmJuntarMesa->adqValMesaJun.setSql(rdmJuntarMesa->assValMesaJun.SQLMSSQL());
    StoreBuilder(db())
        .mesaOcupada(QStringLiteral("1"))
        .mesaOcupada(QStringLiteral("11"))
        .mesaOcupada(QStringLiteral("12"))
        .mesaOcupada(QStringLiteral("13"))
        .grupo(QStringLiteral("3"), {QStringLiteral("12")});

    // Table 12 is listed but belongs to group 3, and table 1 is merely contained in other entries.
    // That leaves 11 and 13.
    ASSERT_TRUE(succeeded(setICriaJuncao(F, L, QStringLiteral("13_12_11_"))));
    EXPECT_EQ(members(QStringLiteral("1")),
              (QStringList {QStringLiteral("11"), QStringLiteral("13")}));
}

TEST_P(Writes, TheMatchingQueryHasTheTextOfTheConnectedDialect)
{
    // Nothing is executed here: the query text must already have been chosen when the fixture
    // connected.
    const TrdmJuntarMesa &dm = *rdmJuntarMesa;
    const Dialect expected = GetParam() == Engine::SQLite ? Dialect::SQLite : Dialect::PostgreSQL;
    EXPECT_EQ(dm.adcJuntarMesa.dialect(), expected);
    EXPECT_EQ(dm.adqValMesaJun.sql(), statements::adqValMesaJun.forDialect(expected));
    // The service binds these names, so each dialect's text has to keep all three.
    EXPECT_EQ(dm.adqValMesaJun.parameterNames(),
              (QStringList {QStringLiteral("P_CDFILIAL"), QStringLiteral("P_CDLOJA"),
                            QStringLiteral("P_NRMESA")}));
}

// Every refused write leaves the groups, memberships and the counter as they were, and its text
// names each listed table with the reason it cannot be grouped.
TEST_P(Writes, RefusedWritesChangeNothingAndNameTheTables)
{
    StoreBuilder(db())
        .mesaOcupada(QStringLiteral("01"))
        .mesaOcupada(QStringLiteral("02"))
        .mesaOcupada(QStringLiteral("03"))
        .mesaOcupada(QStringLiteral("04"))
        .mesa(QStringLiteral("05"), QStringLiteral("L"))
        .mesa(QStringLiteral("06"))
        .venda(QStringLiteral("V06"), QStringLiteral("06"))
        .comanda(QStringLiteral("C06"), QStringLiteral("V06"), QStringLiteral("DELIVERY"))
        .grupo(QStringLiteral("1"), {QStringLiteral("03"), QStringLiteral("04")});
    // Number 1 is taken, so this becomes group 2, the number the refusals below mention. It also
    // creates the counter row, without which a wrongly used number could go unnoticed.
    ASSERT_TRUE(succeeded(setICriaJuncao(F, L, QStringLiteral("02_01_"))))
        << "a first grouping seeds the counter";
    // Puts groups, memberships and the counter into one list. UNION ALL needs the same number of
    // columns with matching types, hence the empty fourth column and the cast; the order by
    // position makes two snapshots comparable.
    const auto state = [this] {
        return db().rows(
            QStringLiteral("SELECT CDFILIAL, CDLOJA, NRJUNMESA, '' FROM JUNCAOMESA UNION ALL "
                           "SELECT CDFILIAL, CDLOJA, NRJUNMESA, NRMESA FROM MESAJUNCAO UNION ALL "
                           "SELECT CDFILIAL, CDLOJA, CDCONTADOR, CAST(NRULTCODIGO AS VARCHAR(20)) "
                           "FROM VEKPROXCODIGO ORDER BY 1, 2, 3, 4"));
    };
    // Taken once and compared after each case, since a refused write must leave nothing for the
    // next case to start from.
    const QList<QStringList> before = state();
    const struct
    {
        // Says what would have gone wrong if the write were not refused; it is printed as the
        // trace of a failing case.
        const char *fault;
        // Held as a function so that the write runs inside the loop, after the snapshot, and not
        // while the array is being built.
        std::function<ResultVariant()> write;
        QStringList named;
    } cases[] = {
        {"the same selection confirmed twice wrote an empty group",
         [] { return setICriaJuncao(F, L, QStringLiteral("02_01_")); },
         {QStringLiteral("mesa 02: já está no agrupamento 2"),
          QStringLiteral("mesa 01: já está no agrupamento 2")}},
        {"a new group of one groupable table was written",
         [] { return setICriaJuncao(F, L, QStringLiteral("04_05_")); },
         {QStringLiteral("mesa 04: já está no agrupamento 1"),
          QStringLiteral("mesa 05: não está mais ocupada")}},
        {"a table without a RES or PKR ticket counted",
         [] { return setICriaJuncao(F, L, QStringLiteral("06_77_")); },
         {QStringLiteral("mesa 06: não tem venda aberta com comanda RES ou PKR"),
          QStringLiteral("mesa 77: não existe nesta loja")}},
        {"an addition of nothing answered success",
         [] { return setInsereMesa(F, L, QStringLiteral("1"), QStringLiteral("05_01_")); },
         {QStringLiteral("Nenhuma mesa foi adicionada ao agrupamento 1"),
          QStringLiteral("mesa 05: não está mais ocupada"),
          QStringLiteral("mesa 01: já está no agrupamento 2")}},
        {"an addition to a missing group left a membership without its group",
         [] { return setInsereMesa(F, L, QStringLiteral("99"), QStringLiteral("06_")); },
         {QStringLiteral("O agrupamento 99 não existe nesta loja"), QStringLiteral("06")}},
    };
    // The cases share one database and run in order, so a row left by one of them would make the
    // later comparisons fail as well.
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.fault);
        const ResultVariant result = testCase.write();
        // Stops here if the write was accepted, because std::get would throw when no error text is
        // present.
        ASSERT_TRUE(isErrorText(result));
        const QString text = std::get<QString>(result);
        for (const QString &part : testCase.named)
            EXPECT_TRUE(text.contains(part)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Nada foi gravado."))) << text.toStdString();
        EXPECT_EQ(state(), before);
        EXPECT_FALSE(rdmJuntarMesa->adcJuntarMesa.inTransaction());
    }
}

// Tables 1 and 2 beside table 1_2: the list 2_1_ never reaches 1_2.
TEST_P(Writes, ATableNumberHoldingTheSeparatorMatchesNoEntry)
{
    StoreBuilder(db())
        .mesaOcupada(QStringLiteral("1"))
        .mesaOcupada(QStringLiteral("2"))
        .mesaOcupada(QStringLiteral("1_2"))
        .grupo(QStringLiteral("7"), {});

    ASSERT_TRUE(succeeded(setICriaJuncao(F, L, QStringLiteral("2_1_"))));
    EXPECT_EQ(members(QStringLiteral("1")),
              (QStringList {QStringLiteral("1"), QStringLiteral("2")}));
    // The list splits into the entries 1 and 2, both already in group 1, and table 1_2 equals
    // neither. Nothing is left to add, so the call is refused.
    const ResultVariant added = setInsereMesa(F, L, QStringLiteral("7"), QStringLiteral("1_2_"));
    ASSERT_TRUE(isErrorText(added));
    EXPECT_TRUE(members(QStringLiteral("7")).isEmpty());
}

// A repeated write of one confirmation (its answer lost on the way) finds the group it wrote.
TEST_P(Writes, AnOperationIdCreatesOneGroup)
{
    // Four free tables, so the second call could create a group of its own if the operation id
    // were ignored.
    StoreBuilder(db())
        .mesaOcupada(QStringLiteral("01"))
        .mesaOcupada(QStringLiteral("02"))
        .mesaOcupada(QStringLiteral("03"))
        .mesaOcupada(QStringLiteral("04"));
    const QUuid operation = QUuid::createUuid();
    GroupingOutcome first;
    GroupingOutcome again;
    ASSERT_TRUE(succeeded(setICriaJuncao(F, L, QStringLiteral("02_01_"), operation, &first)));
    // The list differs on purpose: the answer must come from the group stored under the id and not
    // from the tables sent this time.
    ASSERT_TRUE(succeeded(setICriaJuncao(F, L, QStringLiteral("04_03_"), operation, &again)));

    EXPECT_FALSE(first.alreadyWritten);
    EXPECT_TRUE(again.alreadyWritten);
    EXPECT_EQ(again.NRJUNMESA, first.NRJUNMESA);
    // These are the members of the first group, although the repeated call listed 04 and 03.
    EXPECT_EQ(again.grouped, (QStringList {QStringLiteral("01"), QStringLiteral("02")}));
    EXPECT_EQ(groups().size(), 1);
    // A new group keeps its id in its own row, written without braces; a lookup has to use the
    // same form.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT OPERATIONID FROM JUNCAOMESA")),
              operation.toString(QUuid::WithoutBraces));
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT NRJUNMESA FROM MESAJUNCAO WHERE NRMESA = '03'"))
                    .isEmpty());
}

// An addition sent again with its operation id (its answer lost on the way) writes nothing and
// reports the tables the first one added, though other tables of its list are free by now.
TEST_P(Writes, AnOperationIdAddsTablesOnce)
{
    StoreBuilder(db())
        .mesaOcupada(QStringLiteral("01"))
        .mesaOcupada(QStringLiteral("02"))
        .mesaOcupada(QStringLiteral("03"))
        .grupo(QStringLiteral("7"), {QStringLiteral("03")});
    const QUuid operation = QUuid::createUuid();
    GroupingOutcome first;
    GroupingOutcome again;
    // Table 03 already belongs to group 7, so only 01 is added under this id.
    ASSERT_TRUE(succeeded(
        setInsereMesa(F, L, QStringLiteral("7"), QStringLiteral("03_01_"), operation, &first)));
    // Frees 03. Together with 02 there are now two tables that the repeated call would add if it
    // ran again.
    db().exec(QStringLiteral("DELETE FROM MESAJUNCAO WHERE NRMESA = '03'"));
    ASSERT_TRUE(succeeded(
        setInsereMesa(F, L, QStringLiteral("7"), QStringLiteral("03_02_01_"), operation, &again)));

    EXPECT_FALSE(first.alreadyWritten);
    EXPECT_TRUE(again.alreadyWritten);
    EXPECT_EQ(again.NRJUNMESA, QStringLiteral("7"));
    // Reports just the table stored under this id, neither the free ones in the list nor those
    // added in another way.
    EXPECT_EQ(again.grouped, QStringList {QStringLiteral("01")});
    EXPECT_EQ(members(QStringLiteral("7")), QStringList {QStringLiteral("01")});
    // An addition keeps its id in the membership rows, as the group row belongs to an earlier
    // write. Only one membership is left, so no filter is needed.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT OPERATIONID FROM MESAJUNCAO")),
              operation.toString(QUuid::WithoutBraces));
}

TEST_P(Writes, AMembershipNeedsItsGroup)
{
    // Group 99 does not exist and the database itself must refuse the row. The insert goes through
    // the module's connection, the one the service writes on, because SQLite switches foreign key
    // checks on per connection.
    EXPECT_THROW(rdmJuntarMesa->adcJuntarMesa.execute(QStringLiteral(
                     "INSERT INTO MESAJUNCAO (CDFILIAL, CDLOJA, NRJUNMESA, NRMESA) VALUES "
                     "('0001', '01', '99', '01')")),
                 DatabaseError);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM MESAJUNCAO")), QStringLiteral("0"));
}

// Connecting checks the unique index that keeps a table in one group: our schema gets it back;
// a database that cannot have it, or is not ours, refuses group writes and says what it lacks.
TEST_P(Writes, GroupWritesNeedTheOneGroupPerTableIndex)
{
    StoreBuilder(db())
        .mesaOcupada(QStringLiteral("01"))
        .mesaOcupada(QStringLiteral("02"))
        .mesaOcupada(QStringLiteral("03"));
    // The index is looked at only while connecting, so each change to the schema below needs a
    // reconnect before it takes effect.
    const auto reconnect = [] {
        rdmJuntarMesa->adcJuntarMesa.setConnected(false);
        rdmJuntarMesa->adcJuntarMesa.setConnected(true);
    };
    const QString drop = QStringLiteral("DROP INDEX MESAJUNCAO_MESA");
    // The server engines share one database per run: leave it with our schema whole.
    const auto restore = qScopeGuard([this] {
        // Memberships go first: a table still in two groups would stop the unique index from being
        // created.
        db().exec(QStringLiteral("DELETE FROM MESAJUNCAO"));
        // The guard runs in a destructor, where an escaping exception would end the whole test
        // program. It is turned into an ordinary test failure instead.
        try {
            createSchema(db().admin());
        } catch (const DatabaseError &e) {
            ADD_FAILURE() << e.what();
        }
    });

    db().exec(drop);
    reconnect();
    // Succeeds only because reconnecting created the index again; without it, group writes are
    // refused.
    EXPECT_TRUE(succeeded(setICriaJuncao(F, L, QStringLiteral("02_01_"))));
    // Table 01 is in a group by now, which leaves 03 alone, and a new group of one table is
    // refused.
    const ResultVariant twice = setICriaJuncao(F, L, QStringLiteral("03_01_"));
    ASSERT_TRUE(isErrorText(twice));
    EXPECT_TRUE(db().rows(QStringLiteral("SELECT NRMESA FROM MESAJUNCAO GROUP BY NRMESA HAVING "
                                         "COUNT(*) > 1"))
                    .isEmpty());
    EXPECT_THROW(rdmJuntarMesa->adcJuntarMesa.execute(QStringLiteral(
                     "INSERT INTO MESAJUNCAO (CDFILIAL, CDLOJA, NRJUNMESA, NRMESA) VALUES "
                     "('0001', '01', '1', '01')")),
                 DatabaseError)
        << "the index was created again on connecting";

    // A table already in two groups: the index cannot be created.
    db().exec(drop);
    // With the index gone, table 01 can be put into group 40 as well as the group it is already
    // in. These two memberships make the next attempt to create the index fail.
    db().exec(QStringLiteral("INSERT INTO JUNCAOMESA (CDFILIAL, CDLOJA, NRJUNMESA) VALUES "
                             "('0001', '01', '40')"));
    db().exec(QStringLiteral("INSERT INTO MESAJUNCAO (CDFILIAL, CDLOJA, NRJUNMESA, NRMESA) VALUES "
                             "('0001', '01', '40', '01')"));
    reconnect();
    // Table 03 is free and group 40 exists, so the missing index is the only ground for the
    // refusal.
    const ResultVariant refused = setInsereMesa(F, L, QStringLiteral("40"), QStringLiteral("03_"));
    ASSERT_TRUE(isErrorText(refused));
    EXPECT_TRUE(std::get<QString>(refused).contains(QStringLiteral("não tem o índice único")))
        << std::get<QString>(refused).toStdString();
    EXPECT_TRUE(std::get<QString>(refused).contains(QStringLiteral("não foi possível criá-lo")));
    // Only the membership inserted by hand is there; 03 was not added.
    EXPECT_TRUE(members(QStringLiteral("40")) == QStringList {QStringLiteral("01")});
    EXPECT_TRUE(isDataPacket(getRetornaMesas(F, L))) << "reads go on";

    // Tables of the point-of-sale's own scripts (no column of ours): nothing is created.
    db().exec(QStringLiteral("DELETE FROM MESAJUNCAO WHERE NRJUNMESA = '40'"));
    // The column OPERATIONID is how our schema is recognised. The double membership was removed
    // just before, so the index could be created now; that it is not shows the schema check at
    // work.
    db().exec(QStringLiteral("ALTER TABLE JUNCAOMESA DROP COLUMN OPERATIONID"));
    reconnect();
    // Only the memberships of group 40 were deleted and its own row is still there, so the refusal
    // is not about a missing group.
    const ResultVariant foreign = setInsereMesa(F, L, QStringLiteral("40"), QStringLiteral("03_"));
    ASSERT_TRUE(isErrorText(foreign));
    // The text names the columns the index needs, so that whoever runs the database can create it
    // by hand.
    EXPECT_TRUE(std::get<QString>(foreign).contains(
        QStringLiteral("crie um índice único em MESAJUNCAO (CDFILIAL, CDLOJA, NRMESA)")))
        << std::get<QString>(foreign).toStdString();
    EXPECT_TRUE(members(QStringLiteral("40")).isEmpty());
}

TEST_P(Writes, PeopleCountsOutsideTheColumnsRangeAreRefused)
{
    StoreBuilder(db()).mesaOcupada(QStringLiteral("01"));
    // Both ends of the accepted range, 0 and 9999, with the first value outside on each side and
    // the largest int.
    const struct
    {
        int count;
        bool written;
    } cases[] = {{-1, false}, {0, true}, {9999, true}, {10000, false}, {INT_MAX, false}};
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.count);
        // Clears the value of the previous case. Otherwise the 9999 written before would still be
        // there when 10000 is refused, and the check for an empty column would fail.
        db().exec(QStringLiteral("UPDATE VENDAREST SET NRPOSICAOMESA = NULL"));
        const ResultVariant result
            = setNrPesMesaVen(F, L, QStringLiteral("01"), QStringLiteral("V01"), testCase.count);
        EXPECT_EQ(succeeded(result), testCase.written);
        if (!testCase.written) {
            EXPECT_TRUE(std::get<QString>(result).contains(QStringLiteral("Número de pessoas")));
        }
        // A refused count must leave the column NULL, which reads back as an empty string, and not
        // a value cut to the range.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT NRPOSICAOMESA FROM VENDAREST")),
                  testCase.written ? QString::number(testCase.count) : QString());
    }
}

TEST(GroupWriteRules, TheIndexThatKeepsATableInOneGroup)
{
    // Lists one entry per column, each with the name of its index, so the rule has to gather the
    // columns by index name.
    const auto columns = [](const char *index, std::initializer_list<const char *> names) {
        QList<IndexColumn> list;
        for (const char *name : names)
            list.append({QString::fromLatin1(index), QString::fromLatin1(name)});
        return list;
    };
    // Contains the group number, so table 01 in group 1 and table 01 in group 2 are two different
    // keys and both are accepted.
    const QList<IndexColumn> primaryKey
        = columns("PK", {"CDFILIAL", "CDLOJA", "NRJUNMESA", "NRMESA"});
    // In these cases an index counts when it includes the table number and has no column beyond
    // branch, store and table. The order of the columns and the case of their names make no
    // difference.
    const struct
    {
        const char *why;
        // May hold the columns of several indexes; one suitable index among them is enough, as the
        // last case shows.
        QList<IndexColumn> unique;
        bool keeps;
    } cases[] = {
        {"our index", columns("MESAJUNCAO_MESA", {"CDFILIAL", "CDLOJA", "NRMESA"}), true},
        {"the primary key lets a table sit in two groups", primaryKey, false},
        {"no unique index at all", {}, false},
        {"the table number alone is stricter still", columns("X", {"NRMESA"}), true},
        {"PostgreSQL names its columns in lower case",
         columns("mesajuncao_mesa", {"cdfilial", "cdloja", "nrmesa"}), true},
        {"an index without the table number", columns("Y", {"CDFILIAL", "CDLOJA"}), false},
        {"the right index beside the key",
         primaryKey + columns("Z", {"NRMESA", "CDLOJA", "CDFILIAL"}), true},
    };
    for (const auto &testCase : cases)
        EXPECT_EQ(keepsOneGroupPerTable(testCase.unique), testCase.keeps) << testCase.why;
}

TEST(GroupWriteRules, EachLeftOutTableGetsTheFirstReasonThatHolds)
{
    const struct
    {
        const char *why;
        // In order: the table number, its status, the group it is in, empty if none, and whether
        // an open sale has a RES or PKR ticket.
        TableState state;
        // An empty reason means the table can be grouped. Where several reasons hold, as for table
        // 02 with a group and status L, only the first one is given.
        QString reason;
    } cases[] = {
        {"groupable", {QStringLiteral("01"), QStringLiteral("O"), {}, true}, QString()},
        {"a group comes before the status",
         {QStringLiteral("02"), QStringLiteral("L"), QStringLiteral("4"), true},
         QStringLiteral("já está no agrupamento 4")},
        {"a free table",
         {QStringLiteral("03"), QStringLiteral("L"), {}, true},
         QStringLiteral("não está mais ocupada")},
        {"the bill requested",
         {QStringLiteral("04"), QStringLiteral("S"), {}, true},
         QStringLiteral("a conta da mesa já foi solicitada")},
        {"no RES or PKR ticket",
         {QStringLiteral("05"), QStringLiteral("O"), {}, false},
         QStringLiteral("não tem venda aberta com comanda RES ou PKR")},
        {"the separator in the number",
         {QStringLiteral("1_2"), QStringLiteral("O"), {}, true},
         separatorReason()},
    };
    for (const auto &testCase : cases)
        EXPECT_EQ(whyNotGroupable(testCase.state), testCase.reason) << testCase.why;

    // Table 09 has no state and so does not exist in the store, 01 was grouped and is not
    // reported, and 03 is listed twice but reported once.
    EXPECT_EQ(
        leftOutOf(tableListEntries(QStringLiteral("09_03_01_03_")), {QStringLiteral("01")},
                  {{QStringLiteral("03"), QStringLiteral("L"), {}, true}}),
        (QList<LeftOutTable> {{QStringLiteral("09"), QStringLiteral("não existe nesta loja")},
                              {QStringLiteral("03"), QStringLiteral("não está mais ocupada")}}))
        << "each listed table once, in list order";
}

// Covers the Writes tests only; the GroupWriteRules tests use no engine and run once.
INSTANTIATE_TEST_SUITE_P(Engines, Writes, ::testing::ValuesIn(allEngines()), engineName);

} // namespace
