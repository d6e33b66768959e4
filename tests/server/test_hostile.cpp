// Hostile values in every argument of the data service: each call answers with a result or an
// error text, and changes nothing but what it was asked to change.
#include "DatabaseFixture.h"
#include "HostileValues.h"
#include "PacketText.h"
#include "StoreBuilder.h"
#include "server/Srv_Dul47152.h"

#include <algorithm>
#include <climits>
#include <functional>

using namespace juntamesa;
using namespace juntamesa::testing;

namespace {

// The tests run against a small store that the fixture seeds afresh for each test. Most of them
// loop over hostileValues(), put one value into a call whose other arguments are valid, and judge
// the answer's form with isReadAnswer or isWriteAnswer. They then compare the database with a
// picture taken before the calls: snapshot() for whole tables, members() for group membership.
// Where a call may rightly write something, the tables it may touch are left out of both pictures
// and checked by narrower queries.
const QString F = QStringLiteral("0001");
const QString L = QStringLiteral("01");

// The tables that snapshot() reads. A change in a table not listed here would pass unnoticed, so a
// table the service starts writing to belongs in this list.
const QStringList kTables = {
    QStringLiteral("LOJA"),          QStringLiteral("MESA"),
    QStringLiteral("VENDAREST"),     QStringLiteral("COMANDAVEN"),
    QStringLiteral("ITCOMANDAVEN"),  QStringLiteral("JUNCAOMESA"),
    QStringLiteral("MESAJUNCAO"),    QStringLiteral("MOVCAIXAMOB"),
    QStringLiteral("VEKPROXCODIGO"), QStringLiteral("LOGCONTROLEACESSO"),
};

using Snapshot = QMap<QString, QList<QStringList>>;

// Seeds a store in which a loose comparison has something to hit, and offers the two views of the
// database that the tests compare before and after their calls.
class Hostile : public DataServiceTest
{
protected:
    void SetUp() override
    {
        DataServiceTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so without
        // this check the seeding would go on without a usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Tables 1 and 11 stand beside 01 so that a match by prefix, by pattern or without the
        // leading zero reaches a wrong row. Table 03 starts in group 5, which leaves 01, 02, 1 and
        // 11 free to be grouped.
        StoreBuilder(db())
            .loja()
            .mesaOcupada(QStringLiteral("01"), 2, {QStringLiteral("01")})
            .mesaOcupada(QStringLiteral("02"))
            .mesaOcupada(QStringLiteral("1"))
            .mesaOcupada(QStringLiteral("11"))
            .mesaOcupada(QStringLiteral("03"))
            .grupo(QStringLiteral("5"), {QStringLiteral("03")})
            .adiantamento(QStringLiteral("V01"));
        // The same table number in another branch: a statement that forgot the branch condition
        // would reach this row too.
        StoreBuilder(db(), QStringLiteral("0002"), L).mesaOcupada(QStringLiteral("01"));
    }

    // Every row of every table, sorted, so that any change shows.
    Snapshot snapshot(const QStringList &leaveOut = {})
    {
        // Keyed by table name, so two snapshots compare equal only if both were taken with the
        // same leaveOut list.
        Snapshot all;
        for (const QString &table : kTables) {
            if (leaveOut.contains(table))
                continue;
            QList<QStringList> rows = db().rows(QStringLiteral("SELECT * FROM ") + table);
            // A SELECT without ORDER BY promises no row order. Unsorted, two equal tables could
            // compare as different.
            std::sort(rows.begin(), rows.end());
            all.insert(table, rows);
        }
        return all;
    }

    // Group membership as one text per row, branch/store/group/table. The seeded store gives the
    // single entry "0001/01/5/03".
    QStringList members()
    {
        QStringList tables;
        for (const QStringList &row : db().rows(QStringLiteral(
                 "SELECT CDFILIAL, CDLOJA, NRJUNMESA, NRMESA FROM MESAJUNCAO ORDER BY 1, 2, 3, 4")))
            tables.append(row.join(u'/'));
        return tables;
    }
};

// A read answers a packet or an error text, never a crash or an exception.
::testing::AssertionResult isReadAnswer(const ResultVariant &result)
{
    // An error with an empty text is not accepted: it falls through to the failure below, as does
    // the empty result that a successful write gives.
    if (isErrorText(result) && !std::get<QString>(result).isEmpty())
        return ::testing::AssertionSuccess();
    if (isDataPacket(result))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "neither a packet nor an error text";
}

::testing::AssertionResult isWriteAnswer(const ResultVariant &result)
{
    if (isEmptyResult(result) || (isErrorText(result) && !std::get<QString>(result).isEmpty()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "a write answered with a data packet";
}

// An error text counts as zero rows, so a test expecting 0 accepts a refusal as well as an empty
// packet. Whether the answer has a valid form must be checked separately.
int rowsOf(const ResultVariant &result)
{
    return isDataPacket(result) ? std::get<DataPacket>(result).rowCount() : 0;
}

struct Read
{
    const char *name;
    // Puts the given value into the one argument that the name shows in brackets.
    std::function<ResultVariant(const QString &)> call;
};

// Each read with the hostile value in one text argument and valid values in the others.
const Read kReads[] = {
    {"getRetornaMesas(CDFILIAL)", [](const QString &v) { return getRetornaMesas(v, L); }},
    {"getRetornaMesas(CDLOJA)", [](const QString &v) { return getRetornaMesas(F, v); }},
    {"getVerificaJuncao(CDFILIAL)",
     [](const QString &v) { return getVerificaJuncao(v, L, QStringLiteral("5")); }},
    {"getVerificaJuncao(CDLOJA)",
     [](const QString &v) { return getVerificaJuncao(F, v, QStringLiteral("5")); }},
    {"getVerificaJuncao(NRJUNMESA)", [](const QString &v) { return getVerificaJuncao(F, L, v); }},
    {"getNrJuncao(CDFILIAL)", [](const QString &v) { return getNrJuncao(v, L); }},
    {"getNrJuncao(CDLOJA)", [](const QString &v) { return getNrJuncao(F, v); }},
    {"getMesas(CDFILIAL)", [](const QString &v) { return getMesas(v, L); }},
    {"getMesas(CDLOJA)", [](const QString &v) { return getMesas(F, v); }},
    {"getPosicoesMesas(CDFILIAL)",
     [](const QString &v) { return getPosicoesMesas(v, L, QStringLiteral("5")); }},
    {"getPosicoesMesas(CDLOJA)",
     [](const QString &v) { return getPosicoesMesas(F, v, QStringLiteral("5")); }},
    {"getPosicoesMesas(NRJUNMESA)", [](const QString &v) { return getPosicoesMesas(F, L, v); }},
};

// No hostile value is a key of the store, so a read that treated it as anything but a plain
// value (a pattern, SQL text, a truncated key) would find rows.
TEST_P(Hostile, ReadsWithAHostileArgumentReadNothingAndChangeNothing)
{
    // Taken once for all the reads, since none of them may write. A difference at the end
    // therefore doesn't tell which read caused it.
    const Snapshot before = snapshot();
    for (const HostileValue &hostile : hostileValues()) {
        for (const Read &read : kReads) {
            const ResultVariant result = read.call(hostile.value);
            EXPECT_TRUE(isReadAnswer(result)) << read.name << " " << hostile.name;
            EXPECT_EQ(rowsOf(result), 0) << read.name << " " << hostile.name;
        }
    }
    EXPECT_EQ(snapshot(), before);
}

// The reasons a table cannot be grouped, asked with a hostile table list or store: every entry is
// a table the store does not have; with plain values, the grouped table says where it is and a
// groupable one says nothing.
TEST_P(Hostile, ReasonsForAHostileArgumentFindNoTable)
{
    const Snapshot before = snapshot();
    const QString notHere = QStringLiteral("não existe nesta loja");
    for (const HostileValue &hostile : hostileValues()) {
        // The hostile value stands in turn as list, branch and store. The last two calls ask for
        // 03, which is grouped in the real store, so a lookup that ignored the branch or store
        // would answer with the group's text instead of notHere.
        for (const ResultVariant &result :
             {getNotGroupableReasons(F, L, hostile.value),
              getNotGroupableReasons(hostile.value, L, QStringLiteral("03_")),
              getNotGroupableReasons(F, hostile.value, QStringLiteral("03_"))}) {
            ASSERT_TRUE(isReadAnswer(result)) << hostile.name;
            // A refusal by error text is a valid answer and has no rows to check.
            if (!isDataPacket(result))
                continue;
            const auto &reasons = std::get<DataPacket>(result);
            for (int row = 0; row < reasons.rowCount(); ++row)
                EXPECT_EQ(reasons.value(row, 1).toString(), notHere) << hostile.name;
        }
    }
    EXPECT_EQ(snapshot(), before);
    // Each entry of a table list ends in '_', so this asks for 03 and 02. Column 0 of the answer
    // holds the table and column 1 the reason. Without this plain call, the loop above would also
    // pass if every table were reported as missing.
    const ResultVariant plain = getNotGroupableReasons(F, L, QStringLiteral("03_02_"));
    ASSERT_TRUE(isDataPacket(plain));
    const auto &reasons = std::get<DataPacket>(plain);
    ASSERT_EQ(reasons.rowCount(), 1) << "02 can be grouped";
    EXPECT_EQ(reasons.value(0, 0).toString(), QStringLiteral("03"));
    EXPECT_EQ(reasons.value(0, 1).toString(), QStringLiteral("já está no agrupamento 5"));
}

TEST_P(Hostile, ANewGroupFromAHostileTableListJoinsNoTable)
{
    const QStringList membersBefore = members();
    // A call may leave a group row and use up a number even when no table joins, so these two
    // tables are left out. MESAJUNCAO stays in the comparison.
    const Snapshot before
        = snapshot({QStringLiteral("JUNCAOMESA"), QStringLiteral("VEKPROXCODIGO")});
    for (const HostileValue &hostile : hostileValues()) {
        EXPECT_TRUE(isWriteAnswer(setICriaJuncao(F, L, hostile.value))) << hostile.name;
        // Checked after each value, so that the failure names the value that joined a table.
        EXPECT_EQ(members(), membersBefore) << hostile.name;
    }
    EXPECT_EQ(snapshot({QStringLiteral("JUNCAOMESA"), QStringLiteral("VEKPROXCODIGO")}), before);
}

TEST_P(Hostile, AddingAHostileTableListToAGroupJoinsNoTable)
{
    // No table is left out here: group 5 already exists, so a list that matches nothing gives no
    // reason to write a group row or take a number.
    const Snapshot before = snapshot();
    for (const HostileValue &hostile : hostileValues()) {
        EXPECT_TRUE(isWriteAnswer(setInsereMesa(F, L, QStringLiteral("5"), hostile.value)))
            << hostile.name;
        EXPECT_EQ(snapshot(), before) << hostile.name;
    }
}

// A hostile branch or store matches none of the store's tables; at most a group row of that
// branch or store appears, which nothing reads for the real store.
TEST_P(Hostile, AHostileBranchOrStoreJoinsNoTableOfTheRealStore)
{
    const QStringList membersBefore = members();
    for (const HostileValue &hostile : hostileValues()) {
        // Tables 02 and 01 can both be grouped in the real store, so a call that lost its branch
        // or store condition would show up in members().
        EXPECT_TRUE(isWriteAnswer(setICriaJuncao(hostile.value, L, QStringLiteral("02_01_"))))
            << hostile.name;
        EXPECT_TRUE(isWriteAnswer(setICriaJuncao(F, hostile.value, QStringLiteral("02_01_"))))
            << hostile.name;
        EXPECT_TRUE(isWriteAnswer(
            setInsereMesa(hostile.value, L, QStringLiteral("5"), QStringLiteral("02_01_"))))
            << hostile.name;
        EXPECT_TRUE(isWriteAnswer(
            setInsereMesa(F, hostile.value, QStringLiteral("5"), QStringLiteral("02_01_"))))
            << hostile.name;
        EXPECT_EQ(members(), membersBefore) << hostile.name;
    }
    // The store has five occupied tables and 03 is in group 5, which leaves four. The 01 of branch
    // 0002 must not be counted.
    EXPECT_EQ(rowsOf(getRetornaMesas(F, L)), 4) << "01, 02, 1 and 11 are still available";
}

// The group number is stored as given: the listed table joins that group and nothing else moves.
TEST_P(Hostile, AHostileGroupNumberMovesOnlyTheListedTable)
{
    const Snapshot before = snapshot({QStringLiteral("MESAJUNCAO")});
    for (const HostileValue &hostile : hostileValues()) {
        // Takes 02 out of the group the previous value put it in, so that each round starts with
        // 02 free and only 03 grouped.
        db().exec(QStringLiteral("DELETE FROM MESAJUNCAO WHERE NRMESA = '02'"));
        EXPECT_TRUE(isWriteAnswer(setInsereMesa(F, L, hostile.value, QStringLiteral("02_"))))
            << hostile.name;
        const QStringList now = members();
        EXPECT_TRUE(now.contains(QStringLiteral("0001/01/5/03"))) << hostile.name;
        // One entry if the call was refused, two if 02 joined.
        EXPECT_LE(now.size(), 2) << hostile.name;
        // Only the end of the entry is compared, because the group part before it may be any
        // hostile text, even one with a '/' in it.
        for (const QString &member : now)
            EXPECT_TRUE(member.endsWith(QStringLiteral("/03"))
                        || member.endsWith(QStringLiteral("/02")))
                << hostile.name << ": " << member.toStdString();
    }
    EXPECT_EQ(snapshot({QStringLiteral("MESAJUNCAO")}), before);
}

TEST_P(Hostile, SeatAndPositionUpdatesWithAHostileKeyChangeNothing)
{
    const Snapshot before = snapshot();
    for (const HostileValue &hostile : hostileValues()) {
        const QString &v = hostile.value;
        // Each call has one hostile key, and its other keys address seeded rows, so a condition
        // that was dropped or widened would update a real row. All nine calls run before the first
        // check, and the snapshot below covers them together.
        const ResultVariant results[] = {
            setNrLugarMesa(v, L, QStringLiteral("V01"), QStringLiteral("1"), QStringLiteral("01"),
                           5),
            setNrLugarMesa(F, v, QStringLiteral("V01"), QStringLiteral("1"), QStringLiteral("01"),
                           5),
            setNrLugarMesa(F, L, v, QStringLiteral("1"), QStringLiteral("01"), 5),
            setNrLugarMesa(F, L, QStringLiteral("V01"), v, QStringLiteral("01"), 5),
            setNrLugarMesa(F, L, QStringLiteral("V01"), QStringLiteral("1"), v, 5),
            setNrPesMesaVen(v, L, QStringLiteral("01"), QStringLiteral("V01"), 3),
            setNrPesMesaVen(F, v, QStringLiteral("01"), QStringLiteral("V01"), 3),
            setNrPesMesaVen(F, L, v, QStringLiteral("V01"), 3),
            setNrPesMesaVen(F, L, QStringLiteral("01"), v, 3),
        };
        for (const ResultVariant &result : results)
            EXPECT_TRUE(isWriteAnswer(result)) << hostile.name;
        EXPECT_EQ(snapshot(), before) << hostile.name;
    }
}

TEST_P(Hostile, ExtremeNumbersChangeOnlyTheAddressedRow)
{
    // The two tables that may take the numbers are left out, and the checks at the end of the test
    // look at them more closely.
    const Snapshot before = snapshot({QStringLiteral("VENDAREST"), QStringLiteral("ITCOMANDAVEN")});
    // Either outcome is accepted here, the number stored or an error text. That -1 must be refused
    // as a seat is checked separately below.
    for (const int n : {INT_MIN, -1, INT_MAX}) {
        EXPECT_TRUE(
            isWriteAnswer(setNrPesMesaVen(F, L, QStringLiteral("01"), QStringLiteral("V01"), n)));
        EXPECT_TRUE(isWriteAnswer(setNrLugarMesa(F, L, QStringLiteral("V01"), QStringLiteral("1"),
                                                 QStringLiteral("01"), n)));
    }
    EXPECT_EQ(snapshot({QStringLiteral("VENDAREST"), QStringLiteral("ITCOMANDAVEN")}), before);
    EXPECT_TRUE(isErrorText(
        setNrLugarMesa(F, L, QStringLiteral("V01"), QStringLiteral("1"), QStringLiteral("01"), -1)))
        << "a negative seat is refused, not written as \"0-1\"";
    // VENDAREST is not in the snapshot, so this query looks for spill-over: no sale numbered other
    // than V01 may have gained a position.
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT COUNT(*) FROM VENDAREST WHERE NRPOSICAOMESA IS NOT "
                                   "NULL AND NRVENDAREST <> 'V01'")),
        QStringLiteral("0"));
}

// A huge list is read whole: the two eligible entries at its very end still join.
TEST_P(Hostile, AOneMegabyteTableListJoinsTheTableAtItsEnd)
{
    // 512 * 1024 copies of "%_" make 1,048,576 characters, or 524,288 entries of "%", before the
    // two real tables. As plain text "%" names no table; as a LIKE pattern it would match them
    // all.
    const QString list = QStringLiteral("%_").repeated(512 * 1024) + QStringLiteral("11_02_");
    ASSERT_TRUE(succeeded(setICriaJuncao(F, L, list)));
    // Group 5 is excluded because it holds the seeded 03. The result must be exactly 02 and 11, in
    // the query's order and not the list's; 01 or 1 appearing too would mean that "%" had worked
    // as a pattern.
    EXPECT_EQ(db().rows(QStringLiteral(
                  "SELECT NRMESA FROM MESAJUNCAO WHERE NRJUNMESA <> '5' ORDER BY NRMESA")),
              (QList<QStringList> {{QStringLiteral("02")}, {QStringLiteral("11")}}));
}

TEST_P(Hostile, AdvancePaymentAnswersForHostileBytes)
{
    // A table and sale whose numbers hold a letter outside ASCII, U+00C7, which is the single byte
    // C7 in Windows-1252. The second case below finds them only if that byte is decoded correctly.
    StoreBuilder(db())
        .mesaOcupada(QStringLiteral("\u00C71"))
        .adiantamento(QStringLiteral("V\u00C71"));
    // The arguments are byte arrays, not QString, so that a case can hold NUL and bytes that are
    // no valid text.
    struct Case
    {
        const char *why;
        QByteArray CDFILIAL;
        QByteArray CDLOJA;
        QByteArray NRMESA;
        bool expected;
    };
    const QByteArray f = F.toLatin1();
    const QByteArray l = L.toLatin1();
    // The literal "\xC7" "1" is split because a hex escape would otherwise take in the 1 as a
    // further digit. The cases with NUL give their length, since QByteArray("01\0") would stop at
    // the NUL and become plain 01, for which the answer is true. The two cases expecting true show
    // that the others are not false merely because every call answers false.
    const Case cases[] = {
        {"the table with an advance", f, l, QByteArrayLiteral("01"), true},
        {"a code-page byte in the table number", f, l,
         QByteArrayLiteral("\xC7"
                           "1"),
         true},
        {"a table without one", f, l, QByteArrayLiteral("02"), false},
        {"a quote that would end the literal", f, l, QByteArrayLiteral("' OR '1'='1"), false},
        {"a LIKE pattern", f, l, QByteArrayLiteral("%"), false},
        {"NUL after the number", f, l, QByteArray("01\0", 3), false},
        {"NUL in the branch", QByteArray("0001\0", 5), l, QByteArrayLiteral("01"), false},
        {"bytes the code page leaves undefined", f, l, QByteArrayLiteral("\x81\x8D\x8F\x90\x9D"),
         false},
        {"all high bytes", f, l, QByteArrayLiteral("\xFF\xFE\xA0\x80"), false},
        {"empty texts", {}, {}, {}, false},
        {"a megabyte table number", f, l, QByteArray(1024 * 1024, '1'), false},
        {"a comment and a second statement", f, QByteArrayLiteral("01'; DELETE FROM MESA; --"),
         QByteArrayLiteral("01"), false},
    };
    // Taken after the extra table is added, so that the test's own rows don't count as a change.
    const Snapshot before = snapshot();
    for (const Case &c : cases)
        EXPECT_EQ(getAdiantamento(c.CDFILIAL, c.CDLOJA, c.NRMESA), c.expected) << c.why;
    // Had the DELETE in the last case run as a statement of its own, the rows of MESA would be
    // missing here.
    EXPECT_EQ(snapshot(), before);
}

// Runs every test of the fixture once for each engine in allEngines(), with engineName supplying
// the suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, Hostile, ::testing::ValuesIn(allEngines()), engineName);

} // namespace
