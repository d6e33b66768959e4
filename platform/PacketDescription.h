#pragma once

#include "platform/DataPacket.h"

#include <QList>
#include <QString>

namespace juntamesa {

// What a data-packet file says of a column beyond its kind, as the XML form spells it.
struct FieldDescription
{
    QString typeName; // "string", "i2", "r8", "fixed", "bin.hex", ...
    QString subtype; // "Money", "Text", "Binary", "Autoinc", ...; empty when none
    int width = 0; // WIDTH as written: bytes for text, digits for fixed-point numbers
    int decimals = 0;
    bool required = false;
    bool readOnly = false;
    bool hidden = false;

    friend bool operator==(const FieldDescription &, const FieldDescription &) = default;
};

// One of the packet's own properties (the XML form's PARAMS attributes), as text.
struct PacketProperty
{
    QString name;
    QString value;

    friend bool operator==(const PacketProperty &, const PacketProperty &) = default;
};

struct PacketDescription
{
    QList<FieldDescription> fields; // one for each column of the packet
    QList<PacketProperty> properties;

    friend bool operator==(const PacketDescription &, const PacketDescription &) = default;
};

// A data-packet file as read: the rows the data set shows and what the file says of them.
struct DataPacketContents
{
    DataPacket packet;
    PacketDescription description;

    friend bool operator==(const DataPacketContents &, const DataPacketContents &) = default;
};

// The column kind of an XML type name; a name it does not know is text.
FieldType fieldTypeNamed(QStringView typeName);

// The column as a data set declares it: characters for text widths.
FieldDef fieldDefOf(const QString &name, const FieldDescription &description);

// The plain description of a packet made in memory: each kind's own type name and width.
PacketDescription describePacket(const DataPacket &packet);

} // namespace juntamesa
