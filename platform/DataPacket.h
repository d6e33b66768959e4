#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace juntamesa {

// The column kinds a data packet carries; they follow the kinds the client data sets know.
enum class FieldType {
    String,
    WideString,
    Integer,
    LargeInt,
    Float,
    Boolean,
    DateTime,
    Date,
    Time
};

struct FieldDef
{
    QString name;
    FieldType type = FieldType::String;
    int width = 0; // characters for text columns; 0 when none is declared

    friend bool operator==(const FieldDef &, const FieldDef &) = default;
};

// All rows of one query with the names, types and widths of its columns, produced whole by a
// data-service read and loaded whole by a client data set.
class DataPacket
{
public:
    DataPacket() = default;
    explicit DataPacket(QList<FieldDef> fields);

    const QList<FieldDef> &fields() const { return m_fields; }
    int columnCount() const { return int(m_fields.size()); }
    int rowCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }

    // Column names match without regard to letter case, as field lookups by name do.
    int fieldIndex(const QString &name) const;

    const QList<QVariant> &row(int index) const { return m_rows.at(index); }
    const QVariant &value(int row, int column) const { return m_rows.at(row).at(column); }
    void appendRow(QList<QVariant> values);
    void reserve(qsizetype rows) { m_rows.reserve(rows); }

    friend bool operator==(const DataPacket &, const DataPacket &) = default;

private:
    QList<FieldDef> m_fields;
    QList<QList<QVariant>> m_rows;
};

// The text form of a stored value, as a field's text is read by name.
QString fieldText(const QVariant &value);

// Brings a value to the column's kind; an empty or unconvertible value becomes NULL.
QVariant toFieldValue(const QVariant &value, FieldType type);

} // namespace juntamesa
