#pragma once

#include "platform/DataPacket.h"
#include "platform/PacketDescription.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace juntamesa {

// The file a client data set saves itself to, in either of its forms, told apart by content:
// XML ("<DATAPACKET Version="2.0">") or the binary form (see BinaryDataPacket.h). Reading is
// tolerant of what other software writes; a file saved with its change log gives the rows the
// data set shows. A file that cannot be read throws DatabaseError naming the source and the
// reason. Single-byte text of the binary form is in codePage (empty: defaultCodePage()).
DataPacketContents readDataPacketContents(QByteArrayView bytes, const QString &sourceName = {},
                                          const QString &codePage = {});
DataPacketContents readDataPacketContentsFile(const QString &path, const QString &codePage = {});
DataPacket readDataPacket(QByteArrayView bytes, const QString &sourceName = {});
DataPacket readDataPacketFile(const QString &path);

// The XML form: UTF-8, every column kind and NULLs (an omitted attribute) read back unchanged,
// with the description's type names, attributes and properties when it has one for each
// column. Throws DatabaseError for a packet the format cannot hold (a column name that is no
// XML name, a text with a character XML does not allow).
QByteArray writeDataPacket(const DataPacket &packet);
QByteArray writeDataPacket(const DataPacket &packet, const PacketDescription &description);

// Replaces the file only once the whole packet is written.
void writeDataPacketFile(const DataPacket &packet, const QString &path);

} // namespace juntamesa
