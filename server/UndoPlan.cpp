/*
 * Works out which seat each item of a group's renumbered sales gets back when the grouping is
 * undone, and carries that answer as a packet. readUndoPlan first loads the whole renumbering
 * history into two lookup maps, then runs each present item through planItem, which decides
 * against those maps. undoPlanPacket flattens tables and items into rows, and undoItemsOf and
 * undoTablesOf recover the two halves from such a packet. undoNotices turns the decided items into
 * messages. The database is only read here, through two SELECT statements bound to the same group.
 */
#include "server/UndoPlan.h"

#include "platform/AdoStatement.h"
#include "server/UndoStatements.h"

#include <QHash>
#include <QSet>

namespace juntamesa {

namespace {

// Each member table with the seats its renumbering wrote and the seats it recorded before; the
// history of a renumbering counts only while its table's mark stands.
const QString adqHistoricoJuncao
    = QStringLiteral(R"(SELECT MJ.NRMESA, H.NRVENDAREST, H.NRPRODCOMVEN, H.NRLUGARNOVO,
       H.NRLUGARANT
FROM MESAJUNCAO MJ
LEFT JOIN MESARENUMJUNCAO MR ON MR.CDFILIAL = MJ.CDFILIAL AND MR.CDLOJA = MJ.CDLOJA
  AND MR.NRJUNMESA = MJ.NRJUNMESA AND MR.NRMESA = MJ.NRMESA
LEFT JOIN HISTLUGARMESA H ON H.CDFILIAL = MR.CDFILIAL AND H.CDLOJA = MR.CDLOJA
  AND H.NRJUNMESA = MR.NRJUNMESA AND H.NRMESA = MR.NRMESA AND H.IDOPERACAO = MR.IDOPERACAO
  AND H.IDTIPOHIST = 'J'
WHERE MJ.CDFILIAL = :P_CDFILIAL AND MJ.CDLOJA = :P_CDLOJA AND MJ.NRJUNMESA = :P_NRJUNMESA
ORDER BY MJ.NRMESA, H.NRSEQHIST)");

// Every item now of the sales the grouping renumbered, also those ordered after it, with whether
// the sale was closed since.
const QString adqItensJuncao = QStringLiteral(R"(SELECT S.NRMESA, IT.NRVENDAREST,
       IT.NRPRODCOMVEN, IT.NRLUGARMESA,
       CASE WHEN VR.DTHRFECHMESA IS NULL THEN 'N' ELSE 'S' END AS IDFECHADA
FROM (SELECT DISTINCT H.NRMESA, H.NRVENDAREST
      FROM MESAJUNCAO MJ
      JOIN MESARENUMJUNCAO MR ON MR.CDFILIAL = MJ.CDFILIAL AND MR.CDLOJA = MJ.CDLOJA
        AND MR.NRJUNMESA = MJ.NRJUNMESA AND MR.NRMESA = MJ.NRMESA
      JOIN HISTLUGARMESA H ON H.CDFILIAL = MR.CDFILIAL AND H.CDLOJA = MR.CDLOJA
        AND H.NRJUNMESA = MR.NRJUNMESA AND H.NRMESA = MR.NRMESA
        AND H.IDOPERACAO = MR.IDOPERACAO AND H.IDTIPOHIST = 'J'
      WHERE MJ.CDFILIAL = :P_CDFILIAL AND MJ.CDLOJA = :P_CDLOJA
        AND MJ.NRJUNMESA = :P_NRJUNMESA) S
JOIN ITCOMANDAVEN IT ON IT.CDFILIAL = :P_CDFILIAL AND IT.CDLOJA = :P_CDLOJA
  AND IT.NRVENDAREST = S.NRVENDAREST
JOIN VENDAREST VR ON VR.CDFILIAL = IT.CDFILIAL AND VR.CDLOJA = IT.CDLOJA
  AND VR.NRVENDAREST = IT.NRVENDAREST
ORDER BY S.NRMESA, IT.NRVENDAREST, IT.NRPRODCOMVEN)");

// The column order is a contract: undoPlanPacket appends its values by position, and undoTablesOf
// reads the table from column 0.
const QList<FieldDef> undoPlanFields = {
    {QStringLiteral("NRMESA"), FieldType::String, 4},
    {QStringLiteral("NRVENDAREST"), FieldType::String, 10},
    {QStringLiteral("NRPRODCOMVEN"), FieldType::String, 10},
    {QStringLiteral("NRLUGARMESA"), FieldType::String, 10},
    {QStringLiteral("NRLUGARMESAnovo"), FieldType::String, 10},
    {QStringLiteral("IDSITUACAO"), FieldType::String, 1},
};

// One list serves both directions, so a code written into a packet reads back as the same
// situation.
const QList<std::pair<UndoSituation, QString>> situationCodes = {
    {UndoSituation::Restore, QStringLiteral("R")},
    {UndoSituation::MovedSince, QStringLiteral("M")},
    {UndoSituation::SeatNotGiven, QStringLiteral("N")},
    {UndoSituation::ClosedSale, QStringLiteral("F")},
};

QString codeOf(UndoSituation situation)
{
    for (const auto &[value, code] : situationCodes) {
        if (value == situation)
            return code;
    }
    return {};
}

UndoSituation situationOf(const QString &code)
{
    for (const auto &[value, text] : situationCodes) {
        if (text == code)
            return value;
    }
    return UndoSituation::Restore;
}

using Rows = QList<QStringList>;

// Both statements name the group's three parameters, so one binding serves either. Values are read
// by position, so columns may not exceed what the statement selects. A NULL becomes an empty text,
// which readUndoPlan uses to recognise a table without history.
Rows readRows(AdoConnection &connection, const QString &sql, const UndoGroup &group, int columns)
{
    AdoQuery query(connection, sql);
    query.setParameter(QStringLiteral("P_CDFILIAL"), group.CDFILIAL);
    query.setParameter(QStringLiteral("P_CDLOJA"), group.CDLOJA);
    query.setParameter(QStringLiteral("P_NRJUNMESA"), group.NRJUNMESA);
    query.open();
    Rows rows;
    while (query.cursor().next()) {
        QStringList row;
        for (int column = 0; column < columns; ++column)
            row.append(query.cursor().value(column).toString());
        rows.append(row);
    }
    query.close();
    return rows;
}

// Filled completely before any item is planned. The first map answers for items the grouping
// itself renumbered, the second for items ordered later on a seat it gave out.
struct History
{
    // Sale and item to the seat the grouping wrote and the one it recorded before.
    QHash<QString, std::pair<QString, QString>> items;
    // Table to the seats the grouping gave it, each with the seat it came from.
    QHash<QString, QHash<QString, QString>> seatsGiven;
};

// The separator keeps pairs apart that would join to the same text: sale 1 with item 23 and sale
// 12 with item 3.
QString itemKey(const QString &sale, const QString &item)
{
    return sale + QChar(u'\x1f') + item;
}

// Suppose the history of table 02 holds an item moved from seat 01 to 05. That item still on 05
// goes back to 01, and on 06 it is MovedSince. An item without history on 05 also gets 01, while
// one on 09 is SeatNotGiven. The new seat starts equal to the present one, so the branches that
// keep a seat set only the situation.
UndoItem planItem(const QStringList &row, const History &history)
{
    // row: table, sale, item, seat now, closed.
    UndoItem planned {{row[0], row[1], row[2], row[3], row[3]}, UndoSituation::Restore};
    // Tested first, so a closed sale wins even when the item's history would allow a restore.
    if (row[4] == QStringLiteral("S")) {
        planned.situation = UndoSituation::ClosedSale;
    } else if (const auto written = history.items.constFind(itemKey(row[1], row[2]));
               written != history.items.cend()) {
        // The present seat must still be the one the grouping wrote; otherwise restoring would
        // overwrite a later change.
        if (written->first == row[3])
            planned.change.NRLUGARMESAnovo = written->second;
        else
            planned.situation = UndoSituation::MovedSince;
    } else if (const QString given = history.seatsGiven.value(row[0]).value(row[3]);
               !given.isEmpty()) {
        // The lookup goes by table and seat, not by sale. A missing table or seat yields an empty
        // text and falls through to the last branch.
        planned.change.NRLUGARMESAnovo = given;
    } else {
        planned.situation = UndoSituation::SeatNotGiven;
    }
    return planned;
}

} // namespace

UndoPlan readUndoPlan(AdoConnection &connection, const UndoGroup &group)
{
    UndoPlan plan;
    History history;
    for (const QStringList &row : readRows(connection, adqHistoricoJuncao, group, 5)) {
        // The history query gives one row per recorded item, so a table repeats; its ordering by
        // table number carries over to this list.
        if (!plan.tables.contains(row[0]))
            plan.tables.append(row[0]);
        // The outer joins leave the sale empty for a member table without a standing renumbering.
        // Such a table belongs to the plan but adds nothing to the maps.
        if (row[1].isEmpty())
            continue;
        history.items.insert(itemKey(row[1], row[2]), {row[3], row[4]});
        // Rows of a table arrive in history sequence, so if two name the same new seat, the later
        // one's earlier seat is kept.
        history.seatsGiven[row[0]].insert(row[3], row[4]);
    }
    for (const QStringList &row : readRows(connection, adqItensJuncao, group, 5))
        plan.items.append(planItem(row, history));
    return plan;
}

// Rows are grouped by table: the given tables in their order, then those found only in the items.
// Within a table the items keep their order.
DataPacket undoPlanPacket(const QStringList &tables, const QList<UndoItem> &items)
{
    DataPacket packet(undoPlanFields);
    QStringList allTables = tables;
    QSet<QString> withItems;
    for (const UndoItem &item : items) {
        withItems.insert(item.change.NRMESA);
        if (!allTables.contains(item.change.NRMESA))
            allTables.append(item.change.NRMESA);
    }
    for (const QString &table : std::as_const(allTables)) {
        // A row with only the table number keeps a table without items in the packet, so that
        // undoTablesOf still finds it.
        if (!withItems.contains(table))
            packet.appendRow({table, QString(), QString(), QString(), QString(), QString()});
        for (const UndoItem &item : items) {
            if (item.change.NRMESA != table)
                continue;
            const SeatChange &change = item.change;
            packet.appendRow({change.NRMESA, change.NRVENDAREST, change.NRPRODCOMVEN,
                              change.NRLUGARMESA, change.NRLUGARMESAnovo, codeOf(item.situation)});
        }
    }
    return packet;
}

// Relies on seatChangesOf giving one entry per packet row in the same order, since both are read
// with the same index.
QList<UndoItem> undoItemsOf(const DataPacket &packet)
{
    const QList<SeatChange> changes = seatChangesOf(packet);
    const int situation = packet.fieldIndex(QStringLiteral("IDSITUACAO"));
    QList<UndoItem> items;
    for (int row = 0; row < packet.rowCount(); ++row) {
        // Skips the rows that stand for a table alone; they carry no item to undo.
        if (changes[row].NRVENDAREST.isEmpty())
            continue;
        items.append({changes[row], situationOf(fieldText(packet.value(row, situation)))});
    }
    return items;
}

// Includes the rows undoItemsOf skips, and lists each table once, in order of first appearance.
QStringList undoTablesOf(const DataPacket &packet)
{
    QStringList tables;
    for (int row = 0; row < packet.rowCount(); ++row) {
        const QString table = fieldText(packet.value(row, 0));
        if (!tables.contains(table))
            tables.append(table);
    }
    return tables;
}

// Restored and moved items produce no line. Lines for kept seats come first in item order, then
// the closed sales: three closed items of table 02 give one line.
QStringList undoNotices(const QList<UndoItem> &items)
{
    QStringList notices;
    QStringList closed;
    for (const UndoItem &item : items) {
        const SeatChange &change = item.change;
        if (item.situation == UndoSituation::SeatNotGiven) {
            // The three values go in with one arg call, so a percent sign inside one of them is
            // not taken for a placeholder.
            notices.append(QStringLiteral("Mesa %1, item %2: lugar %3 mantido.")
                               .arg(change.NRMESA, change.NRPRODCOMVEN, change.NRLUGARMESA));
        } else if (item.situation == UndoSituation::ClosedSale && !closed.contains(change.NRMESA)) {
            closed.append(change.NRMESA);
        }
    }
    for (const QString &table : closed) {
        notices.append(
            QStringLiteral("A venda da mesa %1 já foi fechada; seus lugares não foram alterados.")
                .arg(table));
    }
    return notices;
}

} // namespace juntamesa
