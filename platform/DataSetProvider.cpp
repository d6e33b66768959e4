#include "platform/DataSetProvider.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace juntamesa {

namespace {

FieldType fieldTypeOf(const QSqlField &field)
{
    switch (field.metaType().id()) {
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
        return FieldType::String;
    }
}

QList<FieldDef> fieldsOf(const QSqlRecord &record, bool upperCaseNames)
{
    QList<FieldDef> fields;
    fields.reserve(record.count());
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField field = record.field(i);
        FieldDef def;
        def.name = upperCaseNames ? field.name().toUpper() : field.name();
        def.type = fieldTypeOf(field);
        if (def.type == FieldType::String && field.length() > 0)
            def.width = field.length();
        fields.append(def);
    }
    return fields;
}

bool isText(FieldType type)
{
    return type == FieldType::String || type == FieldType::WideString;
}

} // namespace

DataPacket packageRows(QSqlQuery &query, const ProviderOptions &options)
{
    const QSqlRecord record = query.record();
    QList<FieldDef> fields = options.persistentFields.isEmpty()
        ? fieldsOf(record, options.upperCaseNames)
        : options.persistentFields;
    const int columns = int(qMin<qsizetype>(fields.size(), record.count()));
    fields.resize(columns);
    DataPacket packet(fields);
    while (query.next()) {
        QList<QVariant> values;
        values.reserve(columns);
        for (int i = 0; i < columns; ++i) {
            QVariant value = query.value(i);
            const FieldType type = fields.at(i).type;
            if (!value.isNull() && (isText(type) != (value.typeId() == QMetaType::QString)))
                value = toFieldValue(value, type);
            values.append(std::move(value));
        }
        packet.appendRow(std::move(values));
    }
    return packet;
}

} // namespace juntamesa
