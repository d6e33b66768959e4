// The screen's rules that are functions of their inputs alone: the table list the data service
// takes, and what the cashier is told after a renumbering.
#include "client/GroupRenumbering.h"
#include "client/TableList.h"

#include <gtest/gtest.h>

using namespace juntamesa;

namespace {

TEST(TableList, EachTableGoesInFrontOfTheListSoFar)
{
    // Each table is put in front with "_" after it: "01_", then "02_01_", then "03_02_01_". The
    // order is that of adding, not of the numbers, so 10 then 9 gives "9_10_". A table whose name
    // contains the separator is left out, as it would read as two.
    const struct
    {
        QStringList tables;
        const char *expected;
    } cases[] = {
        {{}, ""},
        {{QStringLiteral("01")}, "01_"},
        {{QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")}, "03_02_01_"},
        {{QStringLiteral("10"), QStringLiteral("9")}, "9_10_"},
        {{QStringLiteral("01"), QStringLiteral("0_2"), QStringLiteral("03")}, "03_01_"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tableList(c.tables), QString::fromLatin1(c.expected)) << c.expected;
}

SeatChange keptItem(const char *item)
{
    // A change of seat 01 to 05 at table 02. Only the item varies, so two calls give two distinct
    // entries.
    return {QStringLiteral("02"), QStringLiteral("V02"), QString::fromLatin1(item),
            QStringLiteral("01"), QStringLiteral("05")};
}

TEST(RenumberingNotice, TheCashierIsToldWhatWasNotWrittenAndOnlyThat)
{
    // Each entry is a key and its text separated by "|". One kept item has a text of its own; for
    // more, the count replaces %s.
    const TMessages messages({QStringLiteral("LUGAR_N_GRAV|Não gravado: %s"),
                              QStringLiteral("LUGAR_N_ATU1|Um item mantido."),
                              QStringLiteral("LUGAR_N_ATU|%s itens mantidos.")});
    const struct
    {
        const char *name;
        // In order: the error, the changes written and the changes kept back. Written changes add
        // no log line, an error adds one and each kept item adds one.
        RenumberingOutcome outcome;
        const char *warning;
        int logLines;
    } cases[] = {
        {"all written", {{}, {keptItem("1")}, {}}, "", 0},
        {"nothing written",
         {QStringLiteral("servidor fora"), {}, {}},
         "Não gravado: servidor fora",
         1},
        {"one kept", {{}, {}, {keptItem("1")}}, "Um item mantido.", 1},
        {"two kept", {{}, {}, {keptItem("1"), keptItem("2")}}, "2 itens mantidos.", 2},
    };
    for (const auto &c : cases) {
        const RenumberingNotice notice
            = renumberingNotice(QStringLiteral("12"), c.outcome, messages);
        EXPECT_EQ(notice.warning, QString::fromUtf8(c.warning)) << c.name;
        EXPECT_EQ(notice.log.size(), c.logLines) << c.name;
        for (const QString &line : notice.log)
            EXPECT_TRUE(line.contains(u"12") || line.contains(u"V02")) << line.toStdString();
    }
}

} // namespace
