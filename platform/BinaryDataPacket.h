#pragma once

#include "platform/CodePage.h"
#include "platform/PacketDescription.h"

#include <QByteArrayView>

namespace juntamesa {

// The class library's binary data-packet file starts with 96 19 E0 BD (0xBDE01996 stored
// little-endian); its XML file never does.
bool isBinaryDataPacket(QByteArrayView bytes);

// Reads the binary form whole, giving what its XML form would give. Single-byte text is in
// codePage. Throws DatabaseError naming the source, the reason and the byte where it stopped.
DataPacketContents readBinaryDataPacket(QByteArrayView bytes, const QString &source,
                                        const CodePage &codePage);

} // namespace juntamesa
