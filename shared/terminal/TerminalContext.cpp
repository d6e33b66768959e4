#include "shared/terminal/TerminalContext.h"

#include "platform/DataPacketFile.h"
#include "platform/DatabaseError.h"
#include "shared/terminal/TerminalContextPath.h"

#include <QFileInfo>

namespace juntamesa {

namespace {

// The columns in the file's order, each with the member that holds its value.
struct Column
{
    const char *name;
    QString TerminalContext::*value;
    int width;
};

constexpr Column kColumns[] = {
    {"IDESQUEMA", &TerminalContext::IDESQUEMA, 10},
    {"CDOPERADORLOGIN", &TerminalContext::CDOPERADORLOGIN, 10},
    {"NMOPERADORLOGIN", &TerminalContext::NMOPERADORLOGIN, 40},
    {"CDFILIAL", &TerminalContext::CDFILIAL, 4},
    {"CDLOJA", &TerminalContext::CDLOJA, 10},
    {"CDCAIXA", &TerminalContext::CDCAIXA, 10},
};

} // namespace

TerminalContext terminalContextOf(const DataPacket &packet, MissingColumn missing)
{
    TerminalContext context;
    for (const Column &column : kColumns) {
        const QString name = QString::fromLatin1(column.name);
        const int index = packet.fieldIndex(name);
        if (index < 0 && missing == MissingColumn::Fails)
            throw DatabaseError(QStringLiteral("Campo '%1' não encontrado.").arg(name));
        if (index >= 0 && !packet.isEmpty())
            context.*column.value = fieldText(packet.value(0, index));
    }
    return context;
}

bool readTerminalContextFile(DataPacket &packet)
{
    const QString path = terminalContextPath();
    if (!QFileInfo::exists(path))
        return false;
    packet = readDataPacketFile(path);
    return true;
}

void writeTerminalContext(const TerminalContext &context, const QString &path)
{
    QList<FieldDef> fields;
    QList<QVariant> row;
    for (const Column &column : kColumns) {
        fields.append({QString::fromLatin1(column.name), FieldType::String, column.width});
        row.append(context.*column.value);
    }
    DataPacket packet(fields);
    packet.appendRow(row);
    writeDataPacketFile(packet, path);
}

} // namespace juntamesa
