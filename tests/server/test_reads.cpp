/*
 * Runs the read calls of the data service on each engine from allEngines() and checks the packets
 * or flags they answer. Each test writes its rows with StoreBuilder, calls the reads for branch
 * 0001 and store 01, and compares column names, row counts or row values as text. Rows that must
 * not come back, such as those of store 02 or of closed sales, are written next to the wanted
 * ones, so a lost condition in a statement shows up as an extra or a different row.
 */
#include "DatabaseFixture.h"
#include "PacketText.h"
#include "StoreBuilder.h"
#include "server/Srv_Dul47152.h"

using namespace juntamesa;
using namespace juntamesa::testing;

namespace {

// StoreBuilder(db()) without further arguments must write under this same branch and store, since
// its rows are expected back for F and L.
const QString F = QStringLiteral("0001");
const QString L = QStringLiteral("01");

// Adds nothing to the base fixture; TEST_P needs a class to name the suite, and the instantiation
// at the end ties that name to the engines.
class Reads : public DataServiceTest
{
};

TEST_P(Reads, AvailableTablesAreOccupiedOpenUngroupedAndNotTheDefault)
{
    // Seven tables, of which 01, 02 and 10 meet all the conditions. Each of the other four breaks
    // exactly one, so dropping a condition lets exactly one wrong number into the list.
    StoreBuilder(db())
        .loja(QStringLiteral("13"))
        .mesaOcupada(QStringLiteral("01"))
        .mesaOcupada(QStringLiteral("13")) // the store's default table
        .mesaOcupada(QStringLiteral("09")) // in a group
        .grupo(QStringLiteral("5"), {QStringLiteral("09")})
        .mesa(QStringLiteral("07")) // occupied, but its only sale is closed
        .venda(QStringLiteral("V07"), QStringLiteral("07"), 2, true)
        .mesa(QStringLiteral("08"), QStringLiteral("L")) // open sale, status not occupied
        .venda(QStringLiteral("V08"), QStringLiteral("08"))
        .mesa(QStringLiteral("02")) // two open sales: offered once
        .venda(QStringLiteral("V02a"), QStringLiteral("02"))
        .venda(QStringLiteral("V02b"), QStringLiteral("02"))
        .mesa(QStringLiteral("10"))
        .venda(QStringLiteral("V10"), QStringLiteral("10"));
    StoreBuilder(db(), F, QStringLiteral("02")).mesaOcupada(QStringLiteral("03")); // other store

    const DataPacket packet = packetOf(getRetornaMesas(F, L));

    EXPECT_EQ(fieldNames(packet),
              (QStringList {QStringLiteral("NRMESA"), QStringLiteral("NMMESA"),
                            QStringLiteral("CDFILIAL"), QStringLiteral("CDLOJA"),
                            QStringLiteral("IDSTMESAAUX")}));
    EXPECT_EQ(columnOf(packet, QStringLiteral("NRMESA")),
              (QStringList {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("10")}));
    // Comparing one row is enough here: branch, store and status are the same for each table that
    // qualifies.
    EXPECT_EQ(columnsOf(packet,
                        {QStringLiteral("CDFILIAL"), QStringLiteral("CDLOJA"),
                         QStringLiteral("IDSTMESAAUX")})
                  .first(),
              (QStringList {F, L, QStringLiteral("O")}));
}

TEST_P(Reads, EmptyResultIsAPacketWithColumnsAndNoRows)
{
    StoreBuilder(db()).loja();
    const ResultVariant result = getRetornaMesas(F, L);
    // Must be an ASSERT: if the result held error text, std::get on the next line would throw
    // instead of reporting a plain failure.
    ASSERT_TRUE(isDataPacket(result));
    const DataPacket packet = std::get<DataPacket>(result);
    EXPECT_EQ(packet.rowCount(), 0);
    EXPECT_EQ(packet.columnCount(), 5);
}

TEST_P(Reads, LeadTableIsTheSmallestMemberWithItsStatus)
{
    // 09 is neither the first table written nor the first in the group's list, and it alone has
    // status S. Taking the first member, or the status of another one, would give a different row.
    StoreBuilder(db())
        .mesa(QStringLiteral("10"))
        .mesa(QStringLiteral("09"), QStringLiteral("S"))
        .mesa(QStringLiteral("11"))
        .grupo(QStringLiteral("12"),
               {QStringLiteral("10"), QStringLiteral("09"), QStringLiteral("11")})
        .grupo(QStringLiteral("13"), {});

    const DataPacket lead = packetOf(getVerificaJuncao(F, L, QStringLiteral("12")));
    EXPECT_EQ(columnsOf(lead, {QStringLiteral("NRMESA"), QStringLiteral("IDSTMESAAUX")}),
              (QList<QStringList> {{QStringLiteral("09"), QStringLiteral("S")}}));
    EXPECT_EQ(lead.fields().at(0), (FieldDef {QStringLiteral("NRMESA"), FieldType::String, 4}));

    EXPECT_EQ(packetOf(getVerificaJuncao(F, L, QStringLiteral("13"))).rowCount(), 0)
        << "a group without members has no lead table";
    EXPECT_EQ(packetOf(getVerificaJuncao(F, L, QStringLiteral("99"))).rowCount(), 0);
}

// The branch and store each occur twice in the statement: both places take the value.
TEST_P(Reads, RepeatedParametersApplyAtEveryPlace)
{
    // Both stores have a group 1. Table 00 of store 02 sorts before 01, so if the store were left
    // out at one of its places, 00 could come back as the smallest member.
    StoreBuilder(db())
        .mesa(QStringLiteral("01"))
        .grupo(QStringLiteral("1"), {QStringLiteral("01")});
    StoreBuilder(db(), F, QStringLiteral("02"))
        .mesa(QStringLiteral("00"))
        .grupo(QStringLiteral("1"), {QStringLiteral("00")});

    const DataPacket lead = packetOf(getVerificaJuncao(F, L, QStringLiteral("1")));
    EXPECT_EQ(columnOf(lead, QStringLiteral("NRMESA")), QStringList {QStringLiteral("01")});
}

TEST_P(Reads, GroupsAndMembershipsOfTheStoreSeeNewGroups)
{
    // Table 04 is written before 02, so the ascending order expected from getMesas below cannot
    // come from the insertion order.
    StoreBuilder(db()).grupo(QStringLiteral("7"), {QStringLiteral("04"), QStringLiteral("02")});
    StoreBuilder(db(), F, QStringLiteral("02")).grupo(QStringLiteral("3"), {QStringLiteral("01")});

    EXPECT_EQ(columnOf(packetOf(getNrJuncao(F, L)), QStringLiteral("NRJUNMESA")),
              QStringList {QStringLiteral("7")});
    // Written between two identical calls: the second one has to query again, as rows kept from
    // the first would lack group 8.
    StoreBuilder(db()).grupo(QStringLiteral("8"), {QStringLiteral("05")});
    EXPECT_EQ(columnOf(packetOf(getNrJuncao(F, L)), QStringLiteral("NRJUNMESA")),
              (QStringList {QStringLiteral("7"), QStringLiteral("8")}));

    const DataPacket members = packetOf(getMesas(F, L));
    EXPECT_EQ(fieldNames(members),
              (QStringList {QStringLiteral("CDFILIAL"), QStringLiteral("CDLOJA"),
                            QStringLiteral("NRJUNMESA"), QStringLiteral("NRMESA")}));
    EXPECT_EQ(columnsOf(members, {QStringLiteral("NRJUNMESA"), QStringLiteral("NRMESA")}),
              (QList<QStringList> {{QStringLiteral("7"), QStringLiteral("02")},
                                   {QStringLiteral("7"), QStringLiteral("04")},
                                   {QStringLiteral("8"), QStringLiteral("05")}}));
}

TEST_P(Reads, SeatPositionsTakeOpenSalesOnlyInTableAndSeatOrder)
{
    // The seat list gives item 1 its first entry, so in sale V02 item 1 sits on seat 02 and item 2
    // on seat 01. Seat order and item order then differ, which the expected rows rely on.
    StoreBuilder(db())
        .mesaOcupada(QStringLiteral("02"), 2, {QStringLiteral("02"), QStringLiteral("01")})
        .mesaOcupada(QStringLiteral("01"), 4, {QStringLiteral("01")})
        .mesa(QStringLiteral("03"))
        .venda(QStringLiteral("V03"), QStringLiteral("03"), 3)
        .comanda(QStringLiteral("C03"), QStringLiteral("V03"), QStringLiteral("DEL"))
        // A closed sale of table 01 with its own people count and seats.
        .venda(QStringLiteral("OLD"), QStringLiteral("01"), 9, true)
        .comanda(QStringLiteral("COLD"), QStringLiteral("OLD"))
        .item(QStringLiteral("COLD"), QStringLiteral("1"), QStringLiteral("OLD"),
              QStringLiteral("07"))
        .grupo(QStringLiteral("12"),
               {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")});

    // Sale OLD would add a row for table 01 with seat 07 and 9 people. Ticket C03 is of type DEL
    // and still appears, so this read does not filter by ticket type.
    const DataPacket packet = packetOf(getPosicoesMesas(F, L, QStringLiteral("12")));
    EXPECT_EQ(packet.columnCount(), 9);
    EXPECT_EQ(columnsOf(packet,
                        {QStringLiteral("NRMESA"), QStringLiteral("NRVENDAREST"),
                         QStringLiteral("NRLUGARMESA"), QStringLiteral("NRPESMESAVEN"),
                         QStringLiteral("NRPRODCOMVEN")}),
              (QList<QStringList> {
                  {QStringLiteral("01"), QStringLiteral("V01"), QStringLiteral("01"),
                   QStringLiteral("4"), QStringLiteral("1")},
                  {QStringLiteral("02"), QStringLiteral("V02"), QStringLiteral("01"),
                   QStringLiteral("2"), QStringLiteral("2")},
                  {QStringLiteral("02"), QStringLiteral("V02"), QStringLiteral("02"),
                   QStringLiteral("2"), QStringLiteral("1")},
                  // A ticket without items gives one row with empty seat and item.
                  {QStringLiteral("03"), QStringLiteral("V03"), QString(), QStringLiteral("3"),
                   QString()},
              }));
}

TEST_P(Reads, AdvancePaymentCountsOpenSalesOnly)
{
    // Table 02 has the open sale V02, but its movement belongs to the closed sale OLD2. A check
    // that joined by table alone would answer true for it.
    StoreBuilder(db())
        .mesaOcupada(QStringLiteral("01"))
        .adiantamento(QStringLiteral("V01"))
        .mesaOcupada(QStringLiteral("02"))
        .venda(QStringLiteral("OLD2"), QStringLiteral("02"), 2, true)
        .adiantamento(QStringLiteral("OLD2"))
        .mesa(QStringLiteral("03"));

    struct Case
    {
        const char *why;
        QByteArray mesa;
        bool expected;
    };
    const Case cases[] = {
        {"a till movement on the open sale", "01", true},
        {"a till movement on a closed sale only", "02", false},
        {"a table without any sale", "03", false},
        {"a table that does not exist", "77", false},
    };
    // EXPECT rather than ASSERT, so one wrong answer does not hide the cases after it.
    for (const Case &c : cases)
        EXPECT_EQ(getAdiantamento("0001", "01", c.mesa), c.expected) << c.why;
}

INSTANTIATE_TEST_SUITE_P(Engines, Reads, ::testing::ValuesIn(allEngines()), engineName);

} // namespace
