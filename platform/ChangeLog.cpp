/*
 * Turns rows saved with their change log into the rows to show. Links from each version to the one
 * it replaces let a single forward pass fill in unchanged values and find where each chain began.
 * Rows marked original, deleted or unused are then dropped, and the rest are sorted by the start
 * of their chain.
 */
#include "platform/ChangeLog.h"

#include <algorithm>

namespace juntamesa {

namespace {

constexpr int kOriginal = 0x01;
constexpr int kDeleted = 0x02;
constexpr int kUnused = 0x20;

// Each row's earlier version, or -1. A version always stands after the one it replaces, so a
// damaged log can make no cycle.
QList<qsizetype> earlierVersions(qsizetype rowCount, const QList<qint64> &changeLog)
{
    QList<qsizetype> earlier(rowCount, -1);
    // An incomplete triple at the end is ignored. Rows count from 1 in the log, so an original row
    // of 0 becomes -1 and links nothing.
    for (qsizetype i = 0; i + 2 < changeLog.size(); i += 3) {
        const qint64 row = changeLog.at(i) - 1;
        const qint64 original = changeLog.at(i + 1) - 1;
        if (row > 0 && row < rowCount && original >= 0 && original < row)
            earlier[qsizetype(row)] = qsizetype(original);
    }
    return earlier;
}

} // namespace

QList<QList<QVariant>> visibleRows(QList<LoggedRow> rows, const QList<qint64> &changeLog)
{
    const QList<qsizetype> earlier = earlierVersions(rows.size(), changeLog);
    QList<qsizetype> first(rows.size());
    for (qsizetype row = 0; row < rows.size(); ++row) {
        const qsizetype previous = earlier.at(row);
        // The earlier version stands before this row, so its own entry and values are already
        // final. If row 3 replaces row 1, it gets 1 here and sorts between rows 0 and 2.
        first[row] = previous < 0 ? row : first.at(previous);
        LoggedRow &version = rows[row];
        for (qsizetype column = 0; column < version.unchanged.size(); ++column) {
            if (version.unchanged.at(column))
                version.values[column]
                    = previous < 0 ? QVariant() : rows.at(previous).values.value(column);
        }
    }
    QList<qsizetype> shown;
    for (qsizetype row = 0; row < rows.size(); ++row) {
        if ((rows.at(row).state & (kOriginal | kDeleted | kUnused)) == 0)
            shown.append(row);
    }
    std::stable_sort(shown.begin(), shown.end(),
                     [&](qsizetype a, qsizetype b) { return first.at(a) < first.at(b); });
    QList<QList<QVariant>> result;
    result.reserve(shown.size());
    // Each index occurs once in shown, so its values can be moved out.
    for (const qsizetype row : shown)
        result.append(std::move(rows[row].values));
    return result;
}

} // namespace juntamesa
