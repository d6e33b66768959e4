/*
 * Gives the seats of tables joined into a group new numbers that follow on from the seats already
 * in use. The rows are grouped by table, a lead table is chosen, and the lead and the tables that
 * are not being joined keep their seats. One counter then runs on through the remaining tables in
 * text order. The result carries either the changes or an error text, and describeSeatChanges()
 * turns the changes into one line per table.
 */
#include "seats/SeatRenumbering.h"

#include <QMap>
#include <QSet>
#include <algorithm>
#include <limits>
#include <optional>

namespace juntamesa {

namespace {

// A seat's number; a seat that is not a whole number holds none.
std::optional<qint64> seatNumber(const QString &seat)
{
    bool ok = false;
    // " 05 " gives 5; "-1", "A" and an empty text give none.
    const qint64 number = seat.trimmed().toLongLong(&ok);
    return ok && number >= 0 ? std::optional<qint64>(number) : std::nullopt;
}

struct Position
{
    QString table;
    QString sale;
    QString item;
    QString seat;
    QString people;
    std::optional<qint64> seatNumber; // read once: the sort compares it many times
};

QList<Position> positionsOf(const DataPacket &packet)
{
    const int table = packet.fieldIndex(QStringLiteral("NRMESA"));
    const int sale = packet.fieldIndex(QStringLiteral("NRVENDAREST"));
    const int item = packet.fieldIndex(QStringLiteral("NRPRODCOMVEN"));
    const int seat = packet.fieldIndex(QStringLiteral("NRLUGARMESA"));
    const int people = packet.fieldIndex(QStringLiteral("NRPESMESAVEN"));
    QList<Position> positions;
    if (packet.isEmpty())
        return positions;
    // Checked only when there are rows, so an empty packet needs no columns. fieldIndex is taken
    // to be negative for a missing column, and the smallest index reveals one.
    if (std::min({table, sale, item, seat, people}) < 0)
        throw std::invalid_argument("the seat positions lack a column");
    for (int row = 0; row < packet.rowCount(); ++row) {
        const QString seatText = fieldText(packet.value(row, seat));
        positions.append({fieldText(packet.value(row, table)), fieldText(packet.value(row, sale)),
                          fieldText(packet.value(row, item)), seatText,
                          fieldText(packet.value(row, people)), seatNumber(seatText)});
    }
    return positions;
}

// Numbered seats in ascending order, then the others by text, an empty seat last.
bool seatBefore(const Position &a, const Position &b)
{
    // The order is 2, 10, A, B, empty: numbers compare as numbers, so 10 does not come before 2.
    const std::optional<qint64> &na = a.seatNumber;
    const std::optional<qint64> &nb = b.seatNumber;
    if (na && nb)
        return *na < *nb;
    if (na || nb)
        return bool(na);
    if (a.seat.isEmpty() != b.seat.isEmpty())
        return b.seat.isEmpty();
    return a.seat < b.seat;
}

std::optional<qint64> peopleCount(const QString &text)
{
    bool ok = false;
    qint64 count = text.trimmed().toLongLong(&ok);
    if (!ok) {
        // Accepts a whole number written as a real: "4.0" gives 4, while "4.5", an empty text and
        // negative numbers give none.
        const double real = text.trimmed().toDouble(&ok);
        if (!ok || real != double(qint64(real)))
            return std::nullopt;
        count = qint64(real);
    }
    return count >= 0 ? std::optional<qint64>(count) : std::nullopt;
}

// On an addition the lead is the first table not being joined; if all are, or on another path, it
// is the first of the members. The list must not be empty.
QString leadTable(const QStringList &members, const QSet<QString> &joined, GroupingPath path)
{
    if (path == GroupingPath::Addition) {
        for (const QString &table : members) {
            if (!joined.contains(table))
                return table;
        }
    }
    return members.first();
}

struct Walk
{
    QMap<QString, QList<Position>> byTable; // table number order, as text
    QString lead;
    QSet<QString> keepers;
};

// The last seat the tables that keep theirs use, and the lead's people count: the greater one.
std::optional<qint64> startingSeat(const Walk &walk, QString &error)
{
    qint64 start = 0;
    const QList<Position> &leadRows = walk.byTable.value(walk.lead);
    if (!leadRows.isEmpty()) {
        // The count comes from the lead's last row in packet order. If it cannot be read, the
        // whole renumbering stops with an error rather than starting from 0.
        const std::optional<qint64> people = peopleCount(leadRows.last().people);
        if (!people) {
            error = QStringLiteral("Número de pessoas inválido na mesa principal %1: \"%2\".")
                        .arg(walk.lead, leadRows.last().people);
            return std::nullopt;
        }
        start = *people;
    }
    for (const QString &table : walk.keepers) {
        // Seats without a number count as 0. With 4 people and a highest kept seat of 6 the start
        // is 6, and the first new seat is 7.
        for (const Position &position : walk.byTable.value(table))
            start = std::max(start, position.seatNumber.value_or(0));
    }
    return start;
}

QString overflowText(const Walk &walk)
{
    return QStringLiteral("Os lugares das mesas agrupadas passariam do maior número possível "
                          "(%1) depois dos lugares da mesa principal %2; confira o número de "
                          "pessoas dela. Nenhum lugar foi alterado.")
        .arg(std::numeric_limits<int>::max())
        .arg(walk.lead);
}

} // namespace

SeatRenumbering renumberSeats(const DataPacket &positions, const QStringList &joinedTables,
                              GroupingPath path)
{
    SeatRenumbering result;
    Walk walk;
    for (const Position &position : positionsOf(positions))
        walk.byTable[position.table].append(position);
    // leadTable() takes the first table, so there must be one.
    if (walk.byTable.isEmpty())
        return result;
    const QSet<QString> joined(joinedTables.begin(), joinedTables.end());
    walk.lead = leadTable(walk.byTable.keys(), joined, path);
    for (const QString &table : walk.byTable.keys()) {
        // The lead keeps its seats even when it is itself in the joined list.
        if (table == walk.lead || !joined.contains(table))
            walk.keepers.insert(table);
    }
    std::optional<qint64> seat = startingSeat(walk, result.error);
    if (!seat)
        return result;
    QSet<QString> written; // sale, item and old seat: one change per item
    for (auto it = walk.byTable.begin(); it != walk.byTable.end(); ++it) {
        if (walk.keepers.contains(it.key()))
            continue;
        QList<Position> rows = it.value();
        // Rows of the same seat must stand together, as the loop below takes a new number whenever
        // the seat's text changes. The sort is stable, so equal seats keep the packet's order.
        std::stable_sort(rows.begin(), rows.end(), seatBefore);
        std::optional<QString> lastSeat;
        for (const Position &position : std::as_const(rows)) {
            // From a start of 4, the seats 1, 1, 2 become 5, 5, 6, and the next table goes on from
            // 7. An empty seat also uses up a number, though it yields no change; lastSeat begins
            // as nullopt so that it differs even from an empty text.
            if (lastSeat != position.seat) {
                lastSeat = position.seat;
                if (++*seat > std::numeric_limits<int>::max()) {
                    // All or nothing: changes gathered from earlier tables are dropped with the
                    // error.
                    result.changes.clear();
                    result.error = overflowText(walk);
                    return result;
                }
            }
            const QString newSeat = seatText(int(*seat));
            // The separator keeps sale 1 with item 23 apart from sale 12 with item 3.
            const QString key = position.sale + u'\x1f' + position.item + u'\x1f' + position.seat;
            if (position.seat.isEmpty() || position.item.isEmpty() || newSeat == position.seat
                || written.contains(key))
                continue;
            written.insert(key);
            result.changes.append(
                {position.table, position.sale, position.item, position.seat, newSeat});
        }
    }
    return result;
}

QStringList describeSeatChanges(const QList<SeatChange> &changes)
{
    // Old and new seats are kept in two lists of equal length, so that the nth of one belongs to
    // the nth of the other, as in "12: 1, 2 → 5, 6".
    QMap<QString, QPair<QStringList, QStringList>> byTable;
    QSet<QString> seen;
    for (const SeatChange &change : changes) {
        // Several items may share a seat; the seat is listed once per table, with the new number
        // of its first change.
        const QString key = change.NRMESA + u'\x1f' + change.NRLUGARMESA;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        byTable[change.NRMESA].first.append(change.NRLUGARMESA);
        byTable[change.NRMESA].second.append(change.NRLUGARMESAnovo);
    }
    QStringList lines;
    for (auto it = byTable.cbegin(); it != byTable.cend(); ++it) {
        lines.append(QStringLiteral("%1: %2 → %3")
                         .arg(it.key(), it->first.join(QStringLiteral(", ")),
                              it->second.join(QStringLiteral(", "))));
    }
    return lines;
}

} // namespace juntamesa
