// The seat renumbering rule alone, on seat positions as the group's read returns them.
#include "seats/SeatRenumbering.h"

#include <gtest/gtest.h>

using namespace juntamesa;

namespace {

struct Row
{
    // One row per item sold, so a table with three items appears three times and repeats its
    // people count each time.
    const char *table;
    const char *seat; // "" for a ticket without items
    const char *item;
    // Kept as text, as the read delivers it, so that the cases can also hold values that are not
    // valid counts, such as "" and "-3".
    const char *people;
};

// The read's columns; each table has one sale, "V" and its number.
DataPacket positions(const std::vector<Row> &rows)
{
    DataPacket packet({{QStringLiteral("CDFILIAL"), FieldType::String, 4},
                       {QStringLiteral("CDLOJA"), FieldType::String, 10},
                       {QStringLiteral("NRJUNMESA"), FieldType::String, 10},
                       {QStringLiteral("NRMESA"), FieldType::String, 4},
                       {QStringLiteral("NRVENDAREST"), FieldType::String, 10},
                       {QStringLiteral("NRCOMANDA"), FieldType::String, 10},
                       {QStringLiteral("NRLUGARMESA"), FieldType::String, 10},
                       {QStringLiteral("NRPESMESAVEN"), FieldType::String, 12},
                       {QStringLiteral("NRPRODCOMVEN"), FieldType::String, 10}});
    for (const Row &row : rows) {
        const QString table = QString::fromLatin1(row.table);
        // The values follow the order of the columns above, not that of Row: people comes before
        // item. {"02", "01", "1", "2"} becomes branch 0001, store 01, group 12, table 02, sale
        // V02, ticket C02, seat 01, people 2, item 1.
        packet.appendRow({QStringLiteral("0001"), QStringLiteral("01"), QStringLiteral("12"), table,
                          QStringLiteral("V") + table, QStringLiteral("C") + table,
                          QString::fromLatin1(row.seat), QString::fromLatin1(row.people),
                          QString::fromLatin1(row.item)});
    }
    return packet;
}

// "table/item:old>new" for each change.
QStringList changesText(const SeatRenumbering &result)
{
    QStringList text;
    for (const SeatChange &change : result.changes) {
        // All four values go into one arg() call. Item 1 of table 02 moving from seat 01 to 05
        // reads "02/1:01>05".
        text.append(QStringLiteral("%1/%2:%3>%4")
                        .arg(change.NRMESA, change.NRPRODCOMVEN, change.NRLUGARMESA,
                             change.NRLUGARMESAnovo));
    }
    return text;
}

struct Case
{
    const char *name;
    std::vector<Row> rows;
    // The tables joining in this step, in any order: {03, 01, 02} still numbers 02 before 03. For
    // a new group the lead is listed too, and keeps its seats.
    QStringList joined;
    // In an addition the tables not listed in joined keep their seats, and the newcomers start
    // after the highest number held. With 4 people at 01 and seats 05 and 06 at table 05, table 03
    // starts at 07. A newcomer with a lower number, such as 05 joining 11 and 12, still goes
    // behind them.
    GroupingPath path;
    // Holds only the items whose seat really changes. When table 12 already sits at 04 behind a
    // lead with 3 people, nothing is listed.
    QStringList expected;
    // Defaults to null so that the cases that succeed can leave it out.
    const char *errorPart = nullptr; // set when nothing may be written
};

// These must stay above Cases. Objects in one source file are initialised in the order of their
// definition, and Cases copies these strings while it is being built.
const QString T01 = QStringLiteral("01");
const QString T02 = QStringLiteral("02");
const QString T03 = QStringLiteral("03");
const QString T05 = QStringLiteral("05");

// In a new group the lead holds numbers up to the larger of its people count and its highest seat:
// 2 people but a seat 04 means the next table starts at 05. Each later table takes one number per
// distinct seat, in numeric order, or one number if it has no items. In the first case 4 people at
// 01 send table 02's seats 01 and 02 to 05 and 06, and its two items at 01 stay together. A lead
// count of 2147483646 leaves one last number; 2147483647 leaves none and is an error.
const Case Cases[] = {
    {"TheWorkedExampleOfANewGroup",
     {{"01", "01", "1", "4"},
      {"01", "02", "2", "4"},
      {"02", "01", "1", "2"},
      {"02", "01", "2", "2"},
      {"02", "02", "3", "2"},
      {"03", "", "", "3"}},
     {T01, T02, T03},
     GroupingPath::NewGroup,
     {QStringLiteral("02/1:01>05"), QStringLiteral("02/2:01>05"), QStringLiteral("02/3:02>06")}},
    {"SeatsPastNineHaveNoLeadingZero",
     {{"01", "01", "1", "8"}, {"02", "01", "1", "2"}, {"02", "02", "2", "2"}},
     {T01, T02},
     GroupingPath::NewGroup,
     {QStringLiteral("02/1:01>09"), QStringLiteral("02/2:02>10")}},
    {"JoinedTablesFollowEachOtherInTableOrder",
     {{"01", "01", "1", "2"},
      {"02", "01", "1", "2"},
      {"03", "01", "1", "2"},
      {"03", "02", "2", "2"}},
     {T03, T01, T02},
     GroupingPath::NewGroup,
     {QStringLiteral("02/1:01>03"), QStringLiteral("03/1:01>04"), QStringLiteral("03/2:02>05")}},
    {"ATableJoinedEarlierKeepsItsSeatsAndTheNewOneFollowsThem",
     {{"01", "01", "1", "4"},
      {"03", "01", "1", "2"},
      {"03", "02", "2", "2"},
      {"05", "05", "1", "2"},
      {"05", "06", "2", "2"}},
     {T03},
     GroupingPath::Addition,
     {QStringLiteral("03/1:01>07"), QStringLiteral("03/2:02>08")}},
    {"ALowerNumberedTableJoiningDoesNotBecomeTheLead",
     {{"05", "01", "1", "4"}, {"11", "01", "1", "3"}, {"12", "04", "1", "2"}},
     {T05},
     GroupingPath::Addition,
     {QStringLiteral("05/1:01>05")}},
    {"TheLeadsSeatsAboveItsPeopleCountAreNotShared",
     {{"01", "01", "1", "2"}, {"01", "04", "2", "2"}, {"02", "01", "1", "2"}},
     {T01, T02},
     GroupingPath::NewGroup,
     {QStringLiteral("02/1:01>05")}},
    {"AnEmptyGroupChangesNothing", {}, {T01, T02}, GroupingPath::NewGroup, {}},
    {"AGroupOfItsLeadAloneChangesNothing",
     {{"01", "01", "1", "4"}},
     {T01},
     GroupingPath::NewGroup,
     {}},
    {"SeatsAlreadyRightAreNotRewritten",
     {{"11", "01", "1", "3"}, {"12", "04", "1", "2"}},
     {QStringLiteral("11"), QStringLiteral("12")},
     GroupingPath::NewGroup,
     {}},
    {"ATableWithoutItemsHoldsOneNumber",
     {{"01", "01", "1", "2"}, {"02", "", "", "2"}, {"03", "01", "1", "2"}},
     {T01, T02, T03},
     GroupingPath::NewGroup,
     {QStringLiteral("03/1:01>04")}},
    {"SeatsAreOrderedAsNumbersNotText",
     {{"01", "01", "1", "0"}, {"02", "100", "1", "2"}, {"02", "99", "2", "2"}},
     {T01, T02},
     GroupingPath::NewGroup,
     {QStringLiteral("02/2:99>02"), QStringLiteral("02/1:100>03")}},
    {"TheLargestSeatStillFits",
     {{"01", "01", "1", "2147483646"}, {"02", "01", "1", "2"}},
     {T01, T02},
     GroupingPath::NewGroup,
     {QStringLiteral("02/1:01>2147483647")}},
    {"APeopleCountAtTheLimitWritesNothing",
     {{"01", "01", "1", "2147483647"}, {"02", "01", "1", "2"}, {"02", "02", "2", "2"}},
     {T01, T02},
     GroupingPath::NewGroup,
     {},
     "2147483647"},
    {"ANegativePeopleCountWritesNothing",
     {{"01", "01", "1", "-3"}, {"02", "01", "1", "2"}},
     {T01, T02},
     GroupingPath::NewGroup,
     {},
     "Número de pessoas inválido"},
    {"AnEmptyPeopleCountWritesNothing",
     {{"01", "01", "1", ""}, {"02", "01", "1", "2"}},
     {T01, T02},
     GroupingPath::NewGroup,
     {},
     "Número de pessoas inválido"},
};

// The parameterised cases are registered under "Cases/Rule", so they do not clash with the plain
// Rule tests further down.
class Rule : public ::testing::TestWithParam<Case>
{
};

TEST_P(Rule, GivesTheExpectedSeats)
{
    const Case &c = GetParam();
    const SeatRenumbering result = renumberSeats(positions(c.rows), c.joined, c.path);
    // Checked for the failing cases as well: their expected list is empty, so an error must come
    // without a single change, even for tables that could have been numbered.
    EXPECT_EQ(changesText(result), c.expected);
    if (c.errorPart) {
        EXPECT_TRUE(result.error.contains(QString::fromUtf8(c.errorPart)))
            << result.error.toStdString();
    } else {
        EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Rule, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // the names must be unique, which is why the cases are named in one
                             // word.
                             return std::string(info.param.name);
                         });

// After any renumbering, the joined tables never share a seat with another table of the group.
TEST(Rule, NoTwoTablesShareASeatAfterAnAddition)
{
    // Tables 03 and 07 are the existing group, holding seats up to 07. The newcomers 04 and 09
    // both start with a seat 01 that collides with table 03, so leaving them as they are would
    // fail the test.
    const std::vector<Row> rows
        = {{"03", "01", "1", "4"}, {"03", "02", "2", "4"}, {"04", "01", "1", "2"},
           {"07", "05", "1", "2"}, {"07", "06", "2", "2"}, {"07", "07", "3", "2"},
           {"09", "01", "1", "2"}, {"09", "03", "2", "2"}};
    const SeatRenumbering result = renumberSeats(
        positions(rows), {QStringLiteral("04"), QStringLiteral("09")}, GroupingPath::Addition);
    // Maps each seat to the first table found on it.
    QMap<QString, QString> seatOwner;
    for (const Row &row : rows) {
        // Starts from the seat that was read and is replaced only if a change names this table and
        // item, which gives the position as it would be after writing.
        QString seat = QString::fromLatin1(row.seat);
        for (const SeatChange &change : result.changes) {
            if (change.NRMESA == QLatin1String(row.table)
                && change.NRPRODCOMVEN == QLatin1String(row.item))
                seat = change.NRLUGARMESAnovo;
        }
        // A free seat falls back to the row's own table and passes, as do further items of that
        // table on the same seat. Another table's name coming back means the seat is shared.
        const QString owner = seatOwner.value(seat, QString::fromLatin1(row.table));
        EXPECT_EQ(owner, QString::fromLatin1(row.table)) << "seat " << seat.toStdString();
        seatOwner.insert(seat, owner);
    }
}

TEST(Rule, DescribesEachTablesSeatsBeforeAndAfter)
{
    // The fields are table, sale, item, old seat and new seat. Items 1 and 2 of table 02 make the
    // same move.
    const QList<SeatChange> changes = {{T02, QStringLiteral("V02"), QStringLiteral("1"),
                                        QStringLiteral("01"), QStringLiteral("05")},
                                       {T02, QStringLiteral("V02"), QStringLiteral("2"),
                                        QStringLiteral("01"), QStringLiteral("05")},
                                       {T02, QStringLiteral("V02"), QStringLiteral("3"),
                                        QStringLiteral("02"), QStringLiteral("06")},
                                       {T03, QStringLiteral("V03"), QStringLiteral("1"),
                                        QStringLiteral("01"), QStringLiteral("07")}};
    // One line per table, with each seat named once however many items moved with it: three
    // changes at table 02 give two seats on each side of the arrow.
    EXPECT_EQ(describeSeatChanges(changes),
              (QStringList {QStringLiteral("02: 01, 02 → 05, 06"), QStringLiteral("03: 01 → 07")}));
}

} // namespace
