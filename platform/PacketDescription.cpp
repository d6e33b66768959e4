/*
 * Translates between the type names of the XML form and column kinds, in both directions. Reading
 * goes through fieldTypeNamed() and fieldDefOf(), describing a packet made in memory through
 * describePacket() and typeNameOf(). The directions are not exact inverses: several names share
 * one kind, so a column read as "i2" or "fixed" is described as "i4" or "r8".
 */
#include "platform/PacketDescription.h"

namespace juntamesa {

namespace {

struct TypeName
{
    QStringView name;
    FieldType type;
};

constexpr TypeName kTypeNames[] = {
    {u"string", FieldType::String},     {u"string.uni", FieldType::WideString},
    {u"i1", FieldType::Integer},        {u"i2", FieldType::Integer},
    {u"i4", FieldType::Integer},        {u"ui1", FieldType::Integer},
    {u"ui2", FieldType::Integer},       {u"ui4", FieldType::LargeInt},
    {u"i8", FieldType::LargeInt},       {u"r8", FieldType::Float},
    {u"fixed", FieldType::Float},       {u"fixedFMT", FieldType::Float},
    {u"bcd", FieldType::Float},         {u"boolean", FieldType::Boolean},
    {u"date", FieldType::Date},         {u"time", FieldType::Time},
    {u"dateTime", FieldType::DateTime}, {u"SQLdateTime", FieldType::DateTime},
};

QString typeNameOf(FieldType type)
{
    switch (type) {
    case FieldType::WideString:
        return QStringLiteral("string.uni");
    case FieldType::Integer:
        return QStringLiteral("i4");
    case FieldType::LargeInt:
        return QStringLiteral("i8");
    case FieldType::Float:
        return QStringLiteral("r8");
    case FieldType::Boolean:
        return QStringLiteral("boolean");
    case FieldType::DateTime:
        return QStringLiteral("dateTime");
    case FieldType::Date:
        return QStringLiteral("date");
    case FieldType::Time:
        return QStringLiteral("time");
    case FieldType::String:
        break;
    }
    // Reached for String and for a value outside the enum; with no default label, the compiler can
    // warn of a kind left out.
    return QStringLiteral("string");
}

} // namespace

FieldType fieldTypeNamed(QStringView typeName)
{
    for (const TypeName &entry : kTypeNames) {
        if (entry.name.compare(typeName, Qt::CaseInsensitive) == 0)
            return entry.type;
    }
    return FieldType::String;
}

FieldDef fieldDefOf(const QString &name, const FieldDescription &description)
{
    FieldDef field {name, fieldTypeNamed(description.typeName), 0};
    // A negative width counts as 0, and only the two text kinds keep one. Wide text takes two
    // bytes a character: 40 becomes 20 characters, and so does an odd 41.
    const int width = std::max(0, description.width);
    if (field.type == FieldType::String)
        field.width = width;
    else if (field.type == FieldType::WideString)
        field.width = width / 2;
    return field;
}

PacketDescription describePacket(const DataPacket &packet)
{
    PacketDescription description;
    for (const FieldDef &field : packet.fields()) {
        FieldDescription column;
        column.typeName = typeNameOf(field.type);
        // Turns characters back into bytes for wide text, 20 into 40; the kinds other than text
        // keep width 0.
        if (field.type == FieldType::String)
            column.width = field.width;
        else if (field.type == FieldType::WideString)
            column.width = field.width * 2;
        description.fields.append(column);
    }
    return description;
}

} // namespace juntamesa
