/*
 * Turns the result of an executed query into a packet of typed columns and rows. packageRows
 * describes the query's columns from its record, settles the packet's columns, then reads the
 * remaining rows. The columns are settled before the first row because packetValue converts by
 * their types.
 */
#include "platform/DataSetProvider.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace juntamesa {

namespace {

FieldType fieldTypeOf(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        return FieldType::Integer;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return FieldType::LargeInt;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QTime:
        return FieldType::Time;
    default:
        // A type not listed above, byte arrays included, is taken as text.
        return FieldType::String;
    }
}

bool isText(FieldType type)
{
    return type == FieldType::String || type == FieldType::WideString;
}

} // namespace

FieldDef describedField(const QString &name, QMetaType type, int length,
                        const ProviderOptions &options)
{
    FieldDef def;
    def.name = options.upperCaseNames ? name.toUpper() : name;
    def.type = fieldTypeOf(type);
    if (def.type == FieldType::String && length > 0)
        def.width = length;
    return def;
}

QList<FieldDef> packetFields(QList<FieldDef> described, const ProviderOptions &options)
{
    if (options.persistentFields.isEmpty())
        return described;
    QList<FieldDef> fields = options.persistentFields;
    // Columns pair by position, not by name: five persistent fields over a query of three columns
    // keep the first three, so the row loop asks for no column the query lacks.
    fields.resize(qMin(fields.size(), described.size()));
    return fields;
}

QVariant packetValue(QVariant value, FieldType type)
{
    // Null passes as it is, and so does a mismatch between two non-text types: an int in a Float
    // column stays an int, while a string there goes through toFieldValue.
    if (!value.isNull() && (isText(type) != (value.typeId() == QMetaType::QString)))
        return toFieldValue(value, type);
    return value;
}

DataPacket packageRows(QSqlQuery &query, const ProviderOptions &options)
{
    const QSqlRecord record = query.record();
    QList<FieldDef> described;
    described.reserve(record.count());
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField field = record.field(i);
        described.append(describedField(field.name(), field.metaType(), field.length(), options));
    }
    DataPacket packet(packetFields(std::move(described), options));
    const int columns = packet.columnCount();
    while (query.next()) {
        QList<QVariant> values;
        values.reserve(columns);
        for (int i = 0; i < columns; ++i)
            values.append(packetValue(query.value(i), packet.fields().at(i).type));
        packet.appendRow(std::move(values));
    }
    return packet;
}

} // namespace juntamesa
