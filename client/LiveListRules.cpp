/*
 * Works out how a fresh read of the tables changes the two lists, what the cashier is told about
 * tables that dropped out, and how long to wait between reads. Packet rows become plain text
 * records, which are compared with the rows on show and turned into a ListMerge that the caller
 * applies. Nothing is kept between calls, so each result rests on the arguments alone.
 */
#include "client/LiveListRules.h"

#include <algorithm>

namespace juntamesa {

namespace {

QStringList numbersOf(const QList<AvailableTable> &tables)
{
    QStringList numbers;
    numbers.reserve(tables.size());
    for (const AvailableTable &table : tables)
        numbers.append(table.NRMESA);
    return numbers;
}

// Table numbers in the lists' own order: ascending by text, as the lists keep their rows.
QStringList inListOrder(QStringList numbers)
{
    // Plain text comparison, so "10" comes before "9". currentTableAfter compares with the same
    // operator and relies on this order.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// The pointer refers into the list passed in, so it holds only while that list lives unchanged.
const AvailableTable *findTable(const QList<AvailableTable> &tables, const QString &number)
{
    const auto found = std::find_if(tables.cbegin(), tables.cend(),
                                    [&](const AvailableTable &t) { return t.NRMESA == number; });
    return found == tables.cend() ? nullptr : &*found;
}

QString joinedNumbers(const QList<LeftTable> &left)
{
    QStringList numbers;
    for (const LeftTable &table : left)
        numbers.append(table.NRMESA);
    // Needs at least one table, as takeLast fails on an empty list. Tables 1, 2 and 3 give "1, 2 e
    // 3"; a single table gives just its number.
    const QString last = numbers.takeLast();
    return numbers.isEmpty() ? last
                             : numbers.join(QStringLiteral(", ")) + QStringLiteral(" e ") + last;
}

// A table's own reason: its group, else what the database says, else that it cannot be grouped.
QString reasonOf(const LeftTable &table)
{
    if (!table.NRJUNMESA.isEmpty())
        return QStringLiteral("já está no agrupamento %1").arg(table.NRJUNMESA);
    return table.reason.isEmpty() ? QStringLiteral("não pode mais ser agrupada") : table.reason;
}

// The group all the tables are in now, or empty when they are not all in the same one.
QString commonGroup(const QList<LeftTable> &left)
{
    // Needs a non-empty list; selectionLeftNotice returns before this when nothing left. The
    // result is also empty when every table is in no group.
    const QString &group = left.first().NRJUNMESA;
    const bool shared = std::all_of(left.cbegin(), left.cend(), [&](const LeftTable &table) {
        return table.NRJUNMESA == group;
    });
    return shared ? group : QString();
}

} // namespace

// A different current table alone does not count, so followDatabase then leaves both lists
// untouched.
bool ListMerge::changesAnything() const
{
    return !leaveAvailable.isEmpty() || !joinAvailable.isEmpty() || !leaveSelection.isEmpty();
}

QString currentTableAfter(const QString &current, const QStringList &after)
{
    if (after.isEmpty())
        return {};
    if (current.isEmpty() || after.contains(current))
        return current.isEmpty() ? after.first() : current;
    // The current table is gone, so the first larger number takes over. With 01, 03 and 05 left,
    // 02 leads to 03, while 09 has nothing after it and falls back to 05.
    const auto following = std::find_if(after.cbegin(), after.cend(),
                                        [&](const QString &table) { return current < table; });
    return following == after.cend() ? after.last() : *following;
}

ListMerge mergeFreshTables(const QList<AvailableTable> &fresh,
                           const QList<AvailableTable> &available, const QString &availableCurrent,
                           const QStringList &selection, const QString &selectionCurrent)
{
    ListMerge merge;
    const QStringList freshNumbers = numbersOf(fresh);
    QStringList keptSelection;
    for (const QString &table : selection) {
        if (freshNumbers.contains(table))
            keptSelection.append(table);
        else
            merge.leaveSelection.append(table);
    }
    QList<AvailableTable> offered;
    // A chosen table stays out of the offer, so if it is still on show in the available list the
    // next loop removes it from there.
    for (const AvailableTable &table : fresh) {
        if (!selection.contains(table.NRMESA))
            offered.append(table);
    }
    for (const AvailableTable &shown : available) {
        const AvailableTable *now = findTable(offered, shown.NRMESA);
        // A row whose data changed counts as leaving here and as joining below, so it is replaced
        // rather than edited. The caller must therefore delete before it inserts.
        if (!now || !(*now == shown))
            merge.leaveAvailable.append(shown.NRMESA);
    }
    for (const AvailableTable &table : offered) {
        const AvailableTable *shown = findTable(available, table.NRMESA);
        if (!shown || !(*shown == table))
            merge.joinAvailable.append(table);
    }
    // The current rows are chosen from the lists as they will be after the merge, not as they are
    // now.
    merge.availableCurrent = currentTableAfter(availableCurrent, inListOrder(numbersOf(offered)));
    merge.selectionCurrent = currentTableAfter(selectionCurrent, inListOrder(keptSelection));
    return merge;
}

QList<AvailableTable> availableTablesIn(const DataPacket &packet)
{
    const int number = packet.fieldIndex(QStringLiteral("NRMESA"));
    const int name = packet.fieldIndex(QStringLiteral("NMMESA"));
    const int branch = packet.fieldIndex(QStringLiteral("CDFILIAL"));
    const int store = packet.fieldIndex(QStringLiteral("CDLOJA"));
    const int status = packet.fieldIndex(QStringLiteral("IDSTMESAAUX"));
    const auto text = [&packet](int row, int column) {
        // A column the packet lacks yields empty text, and the row is still kept.
        return column < 0 ? QString() : packet.value(row, column).toString();
    };
    QList<AvailableTable> tables;
    for (int row = 0; row < packet.rowCount(); ++row) {
        tables.append({text(row, number), text(row, name), text(row, branch), text(row, store),
                       text(row, status)});
    }
    return tables;
}

QString selectionLeftNotice(const QList<LeftTable> &left)
{
    if (left.isEmpty())
        return {};
    // One shared group is named once for all the tables; otherwise each table gets its own reason.
    const QString group = commonGroup(left);
    if (left.size() == 1) {
        const QString start
            = QStringLiteral("A mesa %1 saiu da seleção: ").arg(left.first().NRMESA);
        if (!group.isEmpty())
            return start + QStringLiteral("já está no agrupamento %1.").arg(group);
        return start + reasonOf(left.first()) + u'.';
    }
    const QString start
        = QStringLiteral("As mesas %1 saíram da seleção: ").arg(joinedNumbers(left));
    if (!group.isEmpty())
        return start + QStringLiteral("já estão no agrupamento %1.").arg(group);
    QStringList each;
    // Both values go into one arg call, so a "%1" inside a reason is not taken for a placeholder.
    for (const LeftTable &table : left)
        each.append(QStringLiteral("%1 %2").arg(table.NRMESA, reasonOf(table)));
    return start + each.join(QStringLiteral("; ")) + u'.';
}

QString liveListTroubleNotice()
{
    return QStringLiteral("Listas sem atualização: o banco de dados não responde.");
}

std::chrono::milliseconds liveListInterval(const QString &setting)
{
    bool ok = false;
    const qlonglong value = setting.trimmed().toLongLong(&ok);
    if (!ok)
        return livelists::DefaultInterval;
    // "50" becomes 100 ms, as do zero and negative numbers, and "90000" becomes 60000 ms.
    return std::clamp(std::chrono::milliseconds(value), livelists::MinimumInterval,
                      livelists::MaximumInterval);
}

std::chrono::milliseconds nextLookDelay(std::chrono::milliseconds interval, int failures)
{
    const std::chrono::milliseconds longest = std::max(interval, livelists::LongestBackOff);
    std::chrono::milliseconds delay = interval;
    // Stopping at the limit keeps a long run of failures from overflowing the delay. From 1000 ms,
    // three failures give 8000; a fourth reaches 16000, which is cut to 10000. An interval of
    // 60000 is never doubled.
    for (int i = 0; i < failures && delay < longest; ++i)
        delay *= 2;
    return std::min(delay, longest);
}

} // namespace juntamesa
