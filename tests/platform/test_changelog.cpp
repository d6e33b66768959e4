// The change log of a saved data set, applied to its rows: which rows show and where.
#include "platform/ChangeLog.h"

#include <gtest/gtest.h>

namespace {

using juntamesa::LoggedRow;
using juntamesa::visibleRows;

// State bits, combined with |. A version that replaced another and was itself replaced carries
// kModified and kOriginal together.
constexpr int kOriginal = 0x01;
constexpr int kDeleted = 0x02;
constexpr int kInserted = 0x04;
constexpr int kModified = 0x08;
constexpr int kUnused = 0x20;

// The defaults make a plain row, with no state bits and no unchanged flags. When given, unchanged
// runs parallel to values, one flag for each column.
LoggedRow logged(QList<QVariant> values, int state = 0, QList<bool> unchanged = {})
{
    LoggedRow row;
    row.values = std::move(values);
    row.state = state;
    row.unchanged = std::move(unchanged);
    return row;
}

// Each row's first value, NULL as "-".
QStringList firstValues(const QList<QList<QVariant>> &rows)
{
    QStringList values;
    for (const QList<QVariant> &row : rows)
        values.append(row.at(0).isNull() ? QStringLiteral("-") : row.at(0).toString());
    return values;
}

TEST(ChangeLog, RowsShowAsTheDataSetShowsThem)
{
    struct Case
    {
        const char *fault;
        QList<LoggedRow> rows;
        // Flat triples of row, row it replaces and state. Row numbers count from 1, so 0 in the
        // second place means that no version came before.
        QList<qint64> log;
        QStringList shown;
    };
    // With the log 1 0 4, 3 1 8, 4 3 8, row 3 replaces row 1 and row 4 replaces row 3. Of the
    // three versions a3 alone is left, and it takes the place of a1, ahead of b.
    const QList<LoggedRow> chain = {
        logged({QStringLiteral("a1"), 1}, kInserted | kOriginal),
        logged({QStringLiteral("b"), 2}),
        logged({QStringLiteral("a2"), 3}, kModified | kOriginal),
        logged({QStringLiteral("a3"), 4}, kModified),
    };
    const Case cases[] = {
        {"without a log, deleted, superseded and unused rows go and the rest keep file order",
         {logged({QStringLiteral("a")}), logged({QStringLiteral("b")}, kDeleted),
          logged({QStringLiteral("c")}, kOriginal), logged({QStringLiteral("d")}, kUnused),
          logged({QStringLiteral("e")}, kInserted), logged({QStringLiteral("f")}, kModified)},
         {},
         {QStringLiteral("a"), QStringLiteral("e"), QStringLiteral("f")}},
        {"the last of a chain of versions stands where the first stood",
         chain,
         {1, 0, 4, 3, 1, 8, 4, 3, 8},
         {QStringLiteral("a3"), QStringLiteral("b")}},
        {"a version before the row it replaces is not moved",
         {logged({QStringLiteral("new")}, kModified), logged({QStringLiteral("b")}),
          logged({QStringLiteral("old")}, kOriginal)},
         {1, 3, 8},
         {QStringLiteral("new"), QStringLiteral("b")}},
        {"entries past the rows, to themselves and a cut last triple are left out",
         {logged({QStringLiteral("a")}), logged({QStringLiteral("b")})},
         {9, 1, 8, 2, 2, 8, 0, 0, 4, 2, 1},
         {QStringLiteral("a"), QStringLiteral("b")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(firstValues(visibleRows(c.rows, c.log)), c.shown) << c.fault;
}

TEST(ChangeLog, AnUnchangedValueComesFromTheVersionBefore)
{
    const QList<LoggedRow> rows = {
        logged({QStringLiteral("01"), 4}, kOriginal),
        logged({QVariant(), 5}, kModified | kOriginal, {true, false}),
        logged({QVariant(), 6}, kModified, {true, false}),
        logged({QVariant(), 7}, kInserted, {true, false}),
    };
    // Row 2 replaces row 1 and row 3 replaces row 2, so rows 3 and 4 show. Rows 3 and 2 both flag
    // their first column as unchanged, so its value comes from row 1. The second column is not
    // flagged and keeps row 3's own 6.
    const QList<QList<QVariant>> shown = visibleRows(rows, {2, 1, 8, 3, 2, 8});
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.at(0), (QList<QVariant> {QStringLiteral("01"), 6}))
        << "through two versions to the original";
    EXPECT_TRUE(shown.at(1).at(0).isNull()) << "a row with no version before has no value to keep";
    EXPECT_EQ(shown.at(1).at(1), QVariant(7));
}

} // namespace
