/*
 * Holds the rows of a packet against a fixed list of columns and converts single values between
 * their stored kind and text. appendRow keeps each row as wide as the column list, which lets
 * value() index rows by column. fieldText and toFieldValue are free functions, and the latter uses
 * the former to fill text columns.
 */
#include "platform/DataPacket.h"

#include <QDateTime>
#include <stdexcept>

namespace juntamesa {

DataPacket::DataPacket(QList<FieldDef> fields) : m_fields(std::move(fields)) { }

int DataPacket::fieldIndex(const QString &name) const
{
    for (int i = 0; i < columnCount(); ++i) {
        if (m_fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void DataPacket::appendRow(QList<QVariant> values)
{
    if (values.size() != m_fields.size())
        throw std::invalid_argument("data packet row does not match its columns");
    m_rows.append(std::move(values));
}

QString fieldText(const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen digits hide binary rounding: 0.1 + 0.2 reads "0.3", not "0.30000000000000004".
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

// A failed conversion is not reported; it comes back as NULL, so "abc" for an integer column is
// indistinguishable from a missing value.
QVariant toFieldValue(const QVariant &value, FieldType type)
{
    if (value.isNull())
        return {};
    bool ok = true;
    switch (type) {
    case FieldType::String:
    case FieldType::WideString:
        return fieldText(value);
    case FieldType::Integer: {
        const int number = value.toInt(&ok);
        return ok ? QVariant(number) : QVariant();
    }
    case FieldType::LargeInt: {
        const qlonglong number = value.toLongLong(&ok);
        return ok ? QVariant(number) : QVariant();
    }
    case FieldType::Float: {
        const double number = value.toDouble(&ok);
        return ok ? QVariant(number) : QVariant();
    }
    case FieldType::Boolean:
        // There is no failure case here: a non-null value becomes either true or false.
        return value.toBool();
    case FieldType::DateTime: {
        // Text is read as ISO 8601 with milliseconds, which covers what fieldText writes for a
        // moment.
        const QDateTime moment = value.typeId() == QMetaType::QString
            ? QDateTime::fromString(value.toString(), Qt::ISODateWithMs)
            : value.toDateTime();
        return moment.isValid() ? QVariant(moment) : QVariant();
    }
    case FieldType::Date: {
        const QDate day = value.toDate();
        return day.isValid() ? QVariant(day) : QVariant();
    }
    case FieldType::Time: {
        const QTime time = value.toTime();
        return time.isValid() ? QVariant(time) : QVariant();
    }
    }
    return {};
}

} // namespace juntamesa
