// The rule that turns typed digits into a table of the available list.
#include "PacketText.h"
#include "client/MessageTable.h"
#include "client/TableNumberSearch.h"

#include <gtest/gtest.h>

using namespace juntamesa;

namespace {

// Each pair is compared as a whole number, never as a prefix: "105" and "10" must fail in both
// directions. "A5" holds no plain number, so its digit alone does not match it, and empty typed
// text matches no table, not even as zero.
TEST(TableNumber, ReadsAsTheNumberTyped)
{
    struct Case
    {
        const char *why;
        QString table;
        QString typed;
        bool reads;
    };
    const Case cases[] = {
        {"a leading zero of the table is not typed", QStringLiteral("05"), QStringLiteral("5"),
         true},
        {"a leading zero typed is not in the table", QStringLiteral("7"), QStringLiteral("07"),
         true},
        {"the same text", QStringLiteral("105"), QStringLiteral("105"), true},
        {"a prefix is not the number", QStringLiteral("105"), QStringLiteral("10"), false},
        {"the number is not its prefix", QStringLiteral("10"), QStringLiteral("105"), false},
        {"zero reads as zeros", QStringLiteral("00"), QStringLiteral("0"), true},
        {"blanks around the stored number are not read", QStringLiteral(" 12 "),
         QStringLiteral("12"), true},
        {"a table named with letters matches only its text", QStringLiteral("A5"),
         QStringLiteral("5"), false},
        {"nothing typed finds nothing", QStringLiteral("05"), QString(), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tableNumberReads(c.table, c.typed), c.reads) << c.why;
}

// "05" must give index 1 although "005" at index 0 reads as the same number, so an equal text
// anywhere in the list beats an earlier numeric match. "5" equals no text and falls back to the
// first numeric match, index 0. No match and an empty list both give -1.
TEST(TableNumber, TheExactTextWinsOverTheSameNumber)
{
    const QStringList tables = {QStringLiteral("005"), QStringLiteral("05"), QStringLiteral("12")};
    EXPECT_EQ(findTableNumber(tables, QStringLiteral("05")), 1);
    EXPECT_EQ(findTableNumber(tables, QStringLiteral("5")), 0) << "else the first in list order";
    EXPECT_EQ(findTableNumber(tables, QStringLiteral("9")), -1);
    EXPECT_EQ(findTableNumber({}, QStringLiteral("1")), -1);
}

// The gap is measured from the previous digit, not from the first: the third digit comes pauseMs +
// 1 after the second and so starts over. The last call passes a time earlier than the one before
// it, and that must not count as a short gap.
TEST(TableNumber, APauseStartsANewNumber)
{
    TypedNumber typed;
    EXPECT_EQ(typed.type(u'1', 10'000), QStringLiteral("1"));
    EXPECT_EQ(typed.type(u'2', 10'000 + TypedNumber::pauseMs), QStringLiteral("12"))
        << "exactly the pause still continues";
    EXPECT_EQ(typed.type(u'3', 10'000 + 2 * TypedNumber::pauseMs + 1), QStringLiteral("3"));
    EXPECT_EQ(typed.type(u'0', 0), QStringLiteral("0")) << "a clock that went back starts anew";
}

// The keys the cashier gives while typing, 150 ms apart: digits, and "|" for a key that ends
// the number (a letter, Enter, Esc, an arrow). What the last digit picked and the line says.
TEST(TableNumber, TheNumberTypedPicksAndSaysWhatItFound)
{
    struct Case
    {
        const char *why;
        const char *keys;
        int row;
        QString line;
    };
    const QStringList tables
        = {QStringLiteral("01"), QStringLiteral("03"), QStringLiteral("04"), QStringLiteral("12")};
    const Case cases[] = {
        {"one digit finds its table", "3", 1, QStringLiteral("Mesa: 3_")},
        {"digits in a row make one number", "12", 3, QStringLiteral("Mesa: 12_")},
        {"a number no table has finds none and says so", "31", -1,
         QStringLiteral("Nenhuma mesa disponível com o número 31.")},
        {"a key that acts ends the number: the next digit starts another", "3|1", 0,
         QStringLiteral("Mesa: 1_")},
        {"a zero alone is no table", "0", -1,
         QStringLiteral("Nenhuma mesa disponível com o número 0.")},
    };
    const TMessages messages(msgPadraoLines());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // A fresh number for each case, so digits left by one case cannot join those of the next.
        TypedNumber typed;
        // The time is a plain counter handed to type(), so no case really waits. It also advances
        // by 150 on "|", which keeps "3|1" well inside the pause: what splits the number there is
        // end(), not the clock.
        qint64 now = 10'000;
        // Holds the result of the last digit, since "|" leaves it alone. In "31" the 3 first picks
        // row 1, then 31 replaces that with row -1 and the refusal line.
        TypedPick pick;
        for (const char *key = c.keys; *key; ++key, now += 150) {
            if (*key == '|')
                typed.end();
            else
                pick = pickTypedNumber(tables, typed.type(QLatin1Char(*key), now), messages);
        }
        EXPECT_EQ(pick.row, c.row);
        EXPECT_EQ(pick.line, c.line);
    }
}

} // namespace
