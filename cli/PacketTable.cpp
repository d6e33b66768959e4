#include "cli/PacketTable.h"

#include <QStringList>

namespace juntamesa::cli {

namespace {

// A control character reaches the terminal as "\xHH" and a backslash as "\\", so that a value
// can neither move the cursor, retitle the window nor recolour what follows.
QString printable(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\')
            result += QStringLiteral("\\\\");
        else if (c.category() == QChar::Other_Control)
            result += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
        else
            result += c;
    }
    return result;
}

} // namespace

QString packetTable(const DataPacket &packet)
{
    QList<QStringList> lines;
    QStringList header;
    for (const FieldDef &field : packet.fields())
        header.append(printable(field.name));
    lines.append(header);
    for (int r = 0; r < packet.rowCount(); ++r) {
        QStringList line;
        for (int c = 0; c < packet.columnCount(); ++c)
            line.append(printable(fieldText(packet.value(r, c))));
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
