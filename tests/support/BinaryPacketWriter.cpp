/*
 * Builds a binary data packet in memory for tests. The chained calls only collect encoded pieces:
 * descriptions and properties per column, packet properties, and finished rows. Nothing is joined
 * until bytes() puts a header in front of them, since the counts and the data offset are known
 * only then. The free bin functions encode single values, and both the writer and its callers use
 * them to produce cell and property bytes. Cells are not checked against the declared columns, so
 * the caller must pass them in column order and in the matching encoding.
 */
#include "BinaryPacketWriter.h"

#include "platform/Windows1252.h"

#include <cstring>

namespace juntamesa::testing {

namespace {

constexpr qint64 kMsecsPerDay = 24 * 60 * 60 * 1000;

// The length is one byte and counts the encoded bytes, so a name must not exceed 255 of them.
QByteArray shortName(const QString &name)
{
    const QByteArray bytes = toWindows1252(name);
    return char(bytes.size()) + bytes;
}

// Size goes before type, the reverse of the parameter order; column() writes its descriptions the
// same way.
QByteArray property(const QString &name, quint16 type, quint16 size, const QByteArray &value)
{
    return shortName(name) + binInteger(size, 2) + binInteger(type, 2) + value;
}

QByteArray zString(const QString &text)
{
    return binVarying(toWindows1252(text), 1);
}

} // namespace

BinaryPacketWriter &BinaryPacketWriter::column(const QString &name, quint16 type, quint16 size,
                                               quint16 attributes)
{
    m_columns.append(
        {shortName(name) + binInteger(size, 2) + binInteger(type, 2) + binInteger(attributes, 2),
         {}});
    return *this;
}

// Applies to the column added last, so column() must have been called first; last() needs a
// non-empty list. The same holds for decimals(), subtype() and fieldName().
BinaryPacketWriter &BinaryPacketWriter::width(int width)
{
    m_columns.last().properties.append(
        property(QStringLiteral("WIDTH"), kBinUInt, 2, binInteger(width, 2)));
    return *this;
}

BinaryPacketWriter &BinaryPacketWriter::decimals(int decimals)
{
    m_columns.last().properties.append(
        property(QStringLiteral("DECIMALS"), kBinUInt, 2, binInteger(decimals, 2)));
    return *this;
}

BinaryPacketWriter &BinaryPacketWriter::subtype(const QString &subtype)
{
    m_columns.last().properties.append(
        property(QStringLiteral("SUBTYPE"), kBinZString | kBinVarying, 1, zString(subtype)));
    return *this;
}

BinaryPacketWriter &BinaryPacketWriter::fieldName(const QString &name)
{
    m_columns.last().properties.append(
        property(QStringLiteral("FIELDNAME"), kBinZString | kBinVarying, 1, zString(name)));
    return *this;
}

BinaryPacketWriter &BinaryPacketWriter::packetProperty(const QString &name, quint16 type,
                                                       quint16 size, const QByteArray &value)
{
    m_properties.append(property(name, type, size, value));
    return *this;
}

BinaryPacketWriter &BinaryPacketWriter::changeLog(const QList<int> &entries)
{
    // The leading count is of integers, not triples: two triples write 6.
    QByteArray value = binInteger(entries.size(), 4);
    for (const int entry : entries)
        value += binInteger(entry, 4);
    return packetProperty(QStringLiteral("CHANGE_LOG"), kBinInt | kBinArray, 4, value);
}

BinaryPacketWriter &BinaryPacketWriter::row(const QList<BinaryCell> &cells, quint8 state)
{
    // Four cells share a byte, rounded up: five cells take two bytes.
    QByteArray blanks((cells.size() + 3) / 4, '\0');
    QByteArray values;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const BinaryCell &cell = cells.at(i);
        const int bits = cell.kind == BinaryCell::Null ? 1
            : cell.kind == BinaryCell::Unchanged       ? 2
                                                       : 0;
        // The first cell sits in the lowest two bits. With cell 0 Null and cell 1 Unchanged the
        // byte is 1 | 2 << 2 = 9.
        blanks[i / 4] = char(quint8(blanks.at(i / 4)) | (bits << (2 * (i % 4))));
        if (cell.kind == BinaryCell::Value)
            values += cell.bytes;
    }
    m_rows.append(char(state) + blanks + values);
    return *this;
}

QByteArray BinaryPacketWriter::bytes() const
{
    QByteArray metadata;
    for (const Column &column : m_columns) {
        metadata += column.description + binInteger(column.properties.size(), 2);
        for (const QByteArray &property : column.properties)
            metadata += property;
    }
    metadata += binInteger(m_properties.size(), 2);
    for (const QByteArray &property : m_properties)
        metadata += property;
    // Rows start right after the 24 header bytes and the metadata. The header's last field holds
    // just the low 16 bits of this offset, so beyond 65535 the field before it changes from 3 to
    // 1.
    const qsizetype dataOffset = 24 + metadata.size();
    QByteArray header = binInteger(0xBDE01996, 4) + binInteger(2, 2) + binInteger(0, 2)
        + binInteger(24, 4) + binInteger(m_columns.size(), 2) + binInteger(m_rows.size(), 4)
        + binInteger(dataOffset <= 0xFFFF ? 3 : 1, 4) + binInteger(dataOffset & 0xFFFF, 2);
    return header + metadata + m_rows.join();
}

QByteArray binInteger(qint64 value, int size)
{
    QByteArray bytes(size, '\0');
    // Lowest byte first; higher bits that do not fit are dropped. Going through quint64 keeps
    // two's complement, so -2 in two bytes gives FE FF. The size may be at most 8.
    for (int i = 0; i < size; ++i)
        bytes[i] = char((quint64(value) >> (8 * i)) & 0xFF);
    return bytes;
}

QByteArray binDouble(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return binInteger(qint64(bits), 8);
}

QByteArray binDate(QDate date)
{
    return binInteger(QDate(1, 1, 1).daysTo(date) + 1, 4);
}

QByteArray binTime(QTime time)
{
    return binInteger(time.msecsSinceStartOfDay(), 4);
}

QByteArray binTimeStamp(const QDateTime &when)
{
    // Days count from 1 as in binDate(): 0001-01-02 00:00:01 gives 2 * 86400000 + 1000 =
    // 172801000.
    const qint64 days = QDate(1, 1, 1).daysTo(when.date()) + 1;
    return binDouble(double(days * kMsecsPerDay + when.time().msecsSinceStartOfDay()));
}

// Two digits a byte, high half first, after a count byte and a byte with places and sign. "12345"
// with 2 places gives 05 02 12 34 50, or 82 as second byte when negative. The size includes those
// two leading bytes, so it must be at least 5 here; the rest stays zero.
QByteArray binBcd(const QByteArray &digits, int places, bool negative, int size)
{
    QByteArray bytes(size, '\0');
    bytes[0] = char(digits.size());
    bytes[1] = char(places | (negative ? 0x80 : 0));
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const int digit = digits.at(i) - '0';
        bytes[2 + i / 2] = char(quint8(bytes.at(2 + i / 2)) | (i % 2 == 0 ? digit << 4 : digit));
    }
    return bytes;
}

QByteArray binVarying(const QByteArray &bytes, int prefixSize)
{
    return binInteger(bytes.size(), prefixSize) + bytes;
}

// Writes UTF-16 code units without a length, so a character outside the basic plane takes four
// bytes.
QByteArray binUtf16(const QString &text)
{
    QByteArray bytes;
    for (const QChar c : text)
        bytes += binInteger(c.unicode(), 2);
    return bytes;
}

QByteArray binCodePage1252(const QString &text)
{
    return toWindows1252(text);
}

} // namespace juntamesa::testing
