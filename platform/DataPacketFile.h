#pragma once

#include "platform/DataPacket.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace juntamesa {

// The XML file a client data set saves itself to ("<DATAPACKET Version="2.0">"), as the
// terminals' context files are written. Reading is tolerant of what other software writes;
// a file that cannot be read throws DatabaseError naming the source and the reason.
DataPacket readDataPacket(QByteArrayView bytes, const QString &sourceName = {});
DataPacket readDataPacketFile(const QString &path);

// UTF-8, every column kind and NULLs (an omitted attribute) read back unchanged. Throws
// DatabaseError for a packet the format cannot hold (a column name that is no XML name, a
// text with a character XML does not allow).
QByteArray writeDataPacket(const DataPacket &packet);

// Replaces the file only once the whole packet is written.
void writeDataPacketFile(const DataPacket &packet, const QString &path);

} // namespace juntamesa
