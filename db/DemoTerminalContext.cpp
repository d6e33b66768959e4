#include "db/DemoTerminalContext.h"

#include "platform/DataPacketFile.h"

namespace juntamesa {

void writeDemoTerminalContext(const QString &path)
{
    DataPacket context({{QStringLiteral("IDESQUEMA"), FieldType::String, 10},
                        {QStringLiteral("CDOPERADORLOGIN"), FieldType::String, 10},
                        {QStringLiteral("NMOPERADORLOGIN"), FieldType::String, 40},
                        {QStringLiteral("CDFILIAL"), FieldType::String, 4},
                        {QStringLiteral("CDLOJA"), FieldType::String, 10},
                        {QStringLiteral("CDCAIXA"), FieldType::String, 10}});
    context.appendRow({QStringLiteral("1"), QStringLiteral("0042"),
                       QStringLiteral("João Conceição"), QStringLiteral("0001"),
                       QStringLiteral("01"), QStringLiteral("001")});
    writeDataPacketFile(context, path);
}

} // namespace juntamesa
