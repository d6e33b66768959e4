#include "shared/fiscal/TerminalStore.h"

#include "platform/DataPacketFile.h"
#include "shared/terminal/TerminalContextPath.h"

#include <QFileInfo>

namespace juntamesa {

namespace {

QString firstRowText(const DataPacket &packet, const QString &column)
{
    const int index = packet.fieldIndex(column);
    return index < 0 || packet.isEmpty() ? QString() : fieldText(packet.value(0, index));
}

} // namespace

TerminalStore terminalStore()
{
    const QString path = terminalContextPath();
    if (!QFileInfo::exists(path))
        return {};
    const DataPacket packet = readDataPacketFile(path);
    return {firstRowText(packet, QStringLiteral("CDFILIAL")),
            firstRowText(packet, QStringLiteral("CDLOJA"))};
}

} // namespace juntamesa
