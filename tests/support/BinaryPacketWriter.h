#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace juntamesa::testing {

// Field and property types of the binary data-packet file: a base type in the low six bits,
// 0x40 for a value with a length before it, 0x80 for an array.
enum BinaryType : quint16 {
    kBinInt = 1,
    kBinUInt = 2,
    kBinBool = 3,
    kBinFloat = 4,
    kBinBcd = 5,
    kBinDate = 6,
    kBinTime = 7,
    kBinTimeStamp = 8,
    kBinZString = 9,
    kBinUnicode = 10,
    kBinBytes = 11,
    kBinAdt = 12,
    kBinNested = 14,
    kBinVarying = 0x40,
    kBinArray = 0x80,
};

// Row states and field attributes as the file stores them.
enum BinaryFlag : quint16 {
    kRowOriginal = 0x01,
    kRowDeleted = 0x02,
    kRowInserted = 0x04,
    kRowModified = 0x08,
    kFieldHidden = 0x01,
    kFieldReadOnly = 0x02,
    kFieldRequired = 0x04,
};

// One stored value: its bytes, NULL, or "as the version it replaces had it".
struct BinaryCell
{
    enum Kind { Value, Null, Unchanged };
    BinaryCell(QByteArray value) : bytes(std::move(value)) { }
    static BinaryCell null() { return BinaryCell(Null); }
    static BinaryCell unchanged() { return BinaryCell(Unchanged); }

    Kind kind = Value;
    QByteArray bytes;

private:
    explicit BinaryCell(Kind k) : kind(k) { }
};

// Lays out a binary data-packet file byte by byte: the 24-byte header, the column
// descriptions with their properties, the packet's properties, then each row as a state byte,
// two blank bits a column and the values that are not blank.
class BinaryPacketWriter
{
public:
    BinaryPacketWriter &column(const QString &name, quint16 type, quint16 size,
                               quint16 attributes = 0);
    // Properties of the last column.
    BinaryPacketWriter &width(int width);
    BinaryPacketWriter &decimals(int decimals);
    BinaryPacketWriter &subtype(const QString &subtype);
    BinaryPacketWriter &fieldName(const QString &name); // a name longer than the description's
    BinaryPacketWriter &packetProperty(const QString &name, quint16 type, quint16 size,
                                       const QByteArray &value);
    // (row, original row, state) triples, rows counted from 1.
    BinaryPacketWriter &changeLog(const QList<int> &entries);
    BinaryPacketWriter &row(const QList<BinaryCell> &cells, quint8 state = 0);

    QByteArray bytes() const;

private:
    struct Column
    {
        QByteArray description; // name, size, type, attributes
        QList<QByteArray> properties;
    };

    QList<Column> m_columns;
    QList<QByteArray> m_properties;
    QList<QByteArray> m_rows;
};

// Encoders of single values, little-endian as the file stores them.
QByteArray binInteger(qint64 value, int size);
QByteArray binDouble(double value);
QByteArray binDate(QDate date); // days, 0001-01-01 being day 1
QByteArray binTime(QTime time); // milliseconds since midnight
QByteArray binTimeStamp(const QDateTime &when); // milliseconds, 0001-01-01 00:00 being one day
// digits without the point, places after it.
QByteArray binBcd(const QByteArray &digits, int places, bool negative, int size);
// A length of prefixSize bytes, then the bytes.
QByteArray binVarying(const QByteArray &bytes, int prefixSize);
QByteArray binUtf16(const QString &text);
QByteArray binCodePage1252(const QString &text);

} // namespace juntamesa::testing
