/*
 * Lays a packet out as text in two passes: the first collects the cells and finds the widest text
 * of each column, the second pads each cell to that width and joins them.
 */
#include "cli/PacketTable.h"

#include <QStringList>

namespace juntamesa::cli {

QString packetTable(const DataPacket &packet)
{
    QList<QStringList> lines;
    QStringList header;
    for (const FieldDef &field : packet.fields())
        header.append(field.name);
    // The header is the first line, so field names count towards the widths as values do.
    lines.append(header);
    for (int r = 0; r < packet.rowCount(); ++r) {
        QStringList line;
        for (int c = 0; c < packet.columnCount(); ++c)
            line.append(fieldText(packet.value(r, c)));
        lines.append(line);
    }
    QList<qsizetype> widths(packet.columnCount(), 0);
    for (const QStringList &line : std::as_const(lines)) {
        for (int c = 0; c < line.size(); ++c)
            widths[c] = qMax(widths[c], line[c].size());
    }
    QString text;
    for (const QStringList &line : std::as_const(lines)) {
        QStringList cells;
        // Pads but does not cut: with width 4, "01" becomes "01" and two blanks.
        for (int c = 0; c < line.size(); ++c)
            cells.append(line[c].leftJustified(widths[c]));
        // Only trailing blanks go: a NULL in the first column keeps the others in line.
        QString row = cells.join(QStringLiteral("  "));
        while (row.endsWith(u' '))
            row.chop(1);
        text += row + u'\n';
    }
    text += QStringLiteral("(%1 linha(s))\n").arg(packet.rowCount());
    return text;
}

} // namespace juntamesa::cli
