/*
 * Decodes a binary data packet held in memory into typed rows plus a description of its fields and
 * properties. The entry function runs a one-use BinaryPacketReader whose methods share a single
 * ByteCursor, so they must run in the order the bytes are stored: header, columns, packet
 * properties, rows. The column definitions fix how many bytes a row value takes and how it is
 * converted. A CHANGE_LOG property, collected before the rows, goes with them to visibleRows(),
 * whose result fills the packet. Input that is damaged or of an unsupported kind ends in an
 * exception, so a partly read packet is not returned.
 */
#include "platform/BinaryDataPacket.h"

#include "platform/ByteCursor.h"
#include "platform/ChangeLog.h"

#include <QDateTime>
#include <QSet>
#include <QStringList>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace juntamesa {

namespace {

constexpr quint32 kMagic = 0xBDE01996;
// Sum of the fields readHeader() takes: 4+2+2+4+2+4+4+2 bytes. A declared header size below this
// would send the cursor backwards.
constexpr qsizetype kHeaderSize = 24;
// The XML reader's limits: columns as its attributes per element, values as its cells.
constexpr int kMaxColumns = 1024;
// Applies to the packet's own properties, whose 16-bit count could otherwise reach 65,535.
constexpr int kMaxProperties = 1024;
constexpr qint64 kMaxCells = 4 * 1024 * 1024;

constexpr quint32 kMetadataIncluded = 0x1;
constexpr quint32 kDataOffsetGiven = 0x2;

// A type word holds the base type in its low six bits and two flags above them: 0x49 is 9
// (ZString) with kVarying set.
constexpr quint16 kBaseTypeMask = 0x3F;
constexpr quint16 kVarying = 0x40;
constexpr quint16 kArray = 0x80;

constexpr quint16 kHidden = 0x1;
constexpr quint16 kReadOnly = 0x2;
constexpr quint16 kRequired = 0x4;

constexpr qint64 kMsecsPerDay = 24 * 60 * 60 * 1000;

// These numbers are stored in the file, so they can't be renumbered. Adt, Array, Nested and
// Reference are listed so that describe() can refuse them by kind.
enum BaseType : quint16 {
    Int = 1,
    UInt = 2,
    Bool = 3,
    Float = 4,
    Bcd = 5,
    Date = 6,
    Time = 7,
    TimeStamp = 8,
    ZString = 9,
    Unicode = 10,
    Bytes = 11,
    Adt = 12,
    Array = 13,
    Nested = 14,
    Reference = 15,
};

// How a value of text or bytes becomes the column's text.
enum class TextForm { CodePage, Utf16, Base64 };

// What readRows() needs to decode one column, next to the description and definition handed to the
// caller. For a varying column, size is the width of the length prefix before each value;
// otherwise it is the byte count of the value itself.
struct Column
{
    QString name;
    quint16 size = 0;
    quint16 type = 0;
    TextForm text = TextForm::CodePage;
    FieldDescription description;
    FieldDef def;

    quint16 base() const { return type & kBaseTypeMask; }
    bool varying() const { return (type & kVarying) != 0; }
};

// One name and value as stored, not yet converted. The data is a view into the packet's bytes, so
// a Property must not outlive them.
struct Property
{
    QString name;
    quint16 size = 0;
    quint16 type = 0;
    QByteArrayView data;
    qint64 count = -1; // elements of an array property; -1 for a single value
};

bool isOneOf(int value, std::initializer_list<int> allowed)
{
    return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

// Cuts NULs at the end only; one in the middle of the text stays.
QString withoutTrailingNuls(QString text)
{
    while (text.endsWith(QChar(u'\0')))
        text.chop(1);
    return text;
}

// Builds each character from its two bytes, which makes the result independent of the machine's
// byte order. An odd last byte is ignored.
QString fromUtf16(QByteArrayView bytes)
{
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(bytes.data() + 2 * i));
    return withoutTrailingNuls(text);
}

// Goes from the last byte to the first, so 34 12 gives 0x12 and then 0x1234. No bytes give 0, and
// more than eight would push the high ones out.
quint64 littleEndianUnsigned(QByteArrayView bytes)
{
    quint64 value = 0;
    for (qsizetype i = bytes.size(); i-- > 0;)
        value = (value << 8) | quint8(bytes.at(i));
    return value;
}

// Moves the value's top bit up to bit 63 and shifts back arithmetically, which copies the sign
// down. FE FF is 0xFFFE; with 48 unused bits it comes back as -2. The input must hold one to eight
// bytes: an empty one would shift by 64, which is undefined, so callers check the size first.
qint64 littleEndianSigned(QByteArrayView bytes)
{
    const quint64 value = littleEndianUnsigned(bytes);
    const int unused = 64 - 8 * int(bytes.size());
    return unused == 0 ? qint64(value) : qint64(value << unused) >> unused;
}

// Memo subtypes hold code-page text; other blobs are bytes.
bool isMemoSubtype(const QString &subtype)
{
    static const QStringList memos = {QStringLiteral("Text"), QStringLiteral("Memo"),
                                      QStringLiteral("HMemo"), QStringLiteral("FmtMemo")};
    return memos.contains(subtype, Qt::CaseInsensitive);
}

// Decimal digits in nibbles, high nibble first, after a precision byte (the count of digits)
// and a byte of sign (0x80) and places after the point (the low six bits).
std::optional<double> decodeBcd(QByteArrayView bytes)
{
    // Reading two bytes unchecked relies on xmlTypeName(), which accepts a Bcd column only from 2
    // bytes up.
    const int precision = quint8(bytes.at(0));
    const int places = quint8(bytes.at(1)) & 0x3F;
    const bool negative = (quint8(bytes.at(1)) & 0x80) != 0;
    if (precision == 0)
        return 0.0; // zero keeps no digits
    // An odd count of digits still fills its last byte, hence the rounding up: 5 digits need 2 + 3
    // bytes. Refusing more places than digits keeps the position of the point from going negative.
    if (places > precision || 2 + (precision + 1) / 2 > bytes.size())
        return std::nullopt;
    QString digits;
    // The bytes 05 02 12 34 50 mean five digits with two places: the point goes in before digit 3,
    // giving 123.45. A second byte of 82 makes it -123.45.
    for (int i = 0; i < precision; ++i) {
        const auto pair = quint8(bytes.at(2 + i / 2));
        const int digit = i % 2 == 0 ? pair >> 4 : pair & 0x0F;
        if (digit > 9)
            return std::nullopt;
        if (i == precision - places)
            digits += u'.';
        digits += QChar(u'0' + digit);
    }
    bool ok = false;
    // The leading zero gives a number with only decimal places a whole part: ".45" becomes "0.45".
    const double value = (QStringLiteral("0") + digits).toDouble(&ok);
    return ok ? std::optional<double>(negative ? -value : value) : std::nullopt;
}

// Day 1 is 0001-01-01, so 719163 is 1970-01-01. Day 0 and earlier fall before year 1 and give an
// invalid date, as does a day after 9999; callers test isValid().
QDate dateOfDay(qint64 day)
{
    const QDate date = QDate(1, 1, 1).addDays(day - 1);
    return date.year() >= 1 && date.year() <= 9999 ? date : QDate();
}

// Good for one read(): the cursor, names, columns and array total build up and are not reset. It
// keeps references to the source name and code page and a view of the bytes, so all three must
// outlive it.
class BinaryPacketReader
{
public:
    BinaryPacketReader(QByteArrayView bytes, const QString &source, const CodePage &codePage)
        : m_in(bytes, source), m_codePage(codePage)
    {
    }

    DataPacketContents read();

private:
    void readHeader();
    void readColumn();
    void describe(Column &column) const;
    void applyColumnProperty(Column &column, const Property &property) const;
    Property readProperty();
    void readPacketProperty();
    QString propertyText(const Property &property) const;
    QString arrayText(const Property &property) const;
    QList<qint64> propertyNumbers(const Property &property) const;
    QList<LoggedRow> readRows();
    QVariant readValue(const Column &column);
    QVariant readNumber(const Column &column);
    QVariant readMoment(const Column &column);
    double readDouble();
    QVariant textValue(const Column &column, QByteArrayView bytes) const;
    QByteArrayView readRun(const Column &column);
    [[noreturn]] void failColumn(const Column &column, const QString &reason) const;

    ByteCursor m_in;
    const CodePage &m_codePage;
    quint32 m_flags = 0;
    int m_columnCount = 0;
    qint64 m_rowCount = 0;
    // Elements of every array property so far, of columns and packet together, so that many small
    // arrays count against the same limit as one large one.
    qint64 m_arrayValues = 0;
    qsizetype m_dataOffset = 0;
    QList<Column> m_columns;
    QSet<QString> m_names; // case-folded
    PacketDescription m_description;
    QList<qint64> m_changeLog;
};

// Column types must be known before the rows, because a value doesn't carry its own type, and the
// properties must be read first because the change log is among them.
DataPacketContents BinaryPacketReader::read()
{
    readHeader();
    for (int i = 0; i < m_columnCount; ++i)
        readColumn();
    const int properties = m_in.u16();
    if (properties > kMaxProperties)
        m_in.fail(QStringLiteral("o pacote tem %1 propriedades, acima do limite de %2")
                      .arg(properties)
                      .arg(kMaxProperties));
    for (int i = 0; i < properties; ++i)
        readPacketProperty();
    // The offset may only move the cursor forward over bytes between the definitions and the rows.
    // Without the flag, the rows start right after the last property.
    if (m_flags & kDataOffsetGiven) {
        if (m_dataOffset < m_in.position())
            m_in.fail(QStringLiteral("o início das linhas (%1) cai dentro das definições")
                          .arg(m_dataOffset));
        m_in.seek(m_dataOffset);
    }
    QList<FieldDef> fields;
    for (const Column &column : std::as_const(m_columns))
        fields.append(column.def);
    // The description is complete only here, once every column and property has been added to it.
    DataPacketContents contents {DataPacket(fields), m_description};
    const QList<QList<QVariant>> rows = visibleRows(readRows(), m_changeLog);
    contents.packet.reserve(rows.size());
    for (const QList<QVariant> &row : rows)
        contents.packet.appendRow(row);
    return contents;
}

void BinaryPacketReader::readHeader()
{
    if (m_in.u32() != kMagic)
        m_in.fail(QStringLiteral("não é um pacote de dados binário"));
    const int major = m_in.u16();
    // Read only to move the cursor on; the minor version doesn't affect decoding.
    m_in.u16(); // minor version
    if (major < 1 || major > 3)
        m_in.fail(QStringLiteral("versão %1 do formato binário não suportada").arg(major));
    const quint32 headerSize = m_in.u32();
    m_columnCount = m_in.u16();
    m_rowCount = m_in.u32();
    m_flags = m_in.u32();
    m_dataOffset = m_in.u16();
    if ((m_flags & kMetadataIncluded) == 0)
        m_in.fail(QStringLiteral("o arquivo não traz as definições de campos"));
    // Position plus remaining is the length of the whole input, so a header can't claim to end
    // beyond it.
    if (headerSize < kHeaderSize || headerSize > quint32(m_in.position() + m_in.remaining()))
        m_in.fail(QStringLiteral("tamanho de cabeçalho inválido (%1)").arg(headerSize));
    if (m_columnCount > kMaxColumns)
        m_in.fail(QStringLiteral("o pacote tem %1 campos, acima do limite de %2")
                      .arg(m_columnCount)
                      .arg(kMaxColumns));
    // Counting at least one column keeps a packet without columns from having unlimited rows. With
    // 10 columns up to 419,430 rows pass. The product is 64-bit, so a 32-bit row count times 1024
    // can't overflow it.
    if (m_rowCount * qMax(1, m_columnCount) > kMaxCells)
        m_in.fail(QStringLiteral("o pacote passa do limite de %1 valores (linhas × colunas)")
                      .arg(kMaxCells));
    // Skips whatever a header longer than the 24 known bytes holds.
    m_in.seek(qsizetype(headerSize));
}

void BinaryPacketReader::readColumn()
{
    Column column;
    column.name = m_codePage.decode(m_in.take(m_in.u8()));
    if (column.name.isEmpty())
        m_in.fail(QStringLiteral("um campo não tem nome"));
    column.size = m_in.u16();
    column.type = m_in.u16();
    const quint16 attributes = m_in.u16();
    column.description.hidden = attributes & kHidden;
    column.description.readOnly = attributes & kReadOnly;
    column.description.required = attributes & kRequired;
    const int properties = m_in.u16();
    // Properties come before the duplicate check and describe(): FIELDNAME can replace the name
    // being checked, and WIDTH and SUBTYPE affect the description.
    for (int i = 0; i < properties; ++i)
        applyColumnProperty(column, readProperty());
    // Names differing only in case count as the same field.
    const QString key = column.name.toCaseFolded();
    if (m_names.contains(key))
        m_in.fail(QStringLiteral("o campo %1 está definido mais de uma vez").arg(column.name));
    m_names.insert(key);
    // fieldDefOf() works from the description, so the type name and default width have to be
    // filled in first.
    describe(column);
    column.def = fieldDefOf(column.name, column.description);
    m_description.fields.append(column.description);
    m_columns.append(std::move(column));
}

// FIELDNAME carries a name longer than the description's own; other properties are left out.
void BinaryPacketReader::applyColumnProperty(Column &column, const Property &property) const
{
    const auto named
        = [&](QStringView name) { return property.name.compare(name, Qt::CaseInsensitive) == 0; };
    // Numbers are compared and stored through their text form. Text that isn't a number converts
    // to 0 and a negative one is raised to 0, a width describe() treats as not given.
    const QString text = propertyText(property);
    if (named(u"WIDTH"))
        column.description.width = std::max(0, text.toInt());
    else if (named(u"DECIMALS"))
        column.description.decimals = std::max(0, text.toInt());
    else if (named(u"SUBTYPE"))
        column.description.subtype = text;
    else if (named(u"FIELDNAME") && !text.isEmpty())
        column.name = text;
}

// The XML form's type name of a binary type and size; empty for one the XML form has no name for.
QString xmlTypeName(quint16 base, int size, bool varying)
{
    switch (base) {
    case Int:
        return isOneOf(size, {1, 2, 4, 8}) ? QStringLiteral("i%1").arg(size) : QString();
    case UInt:
        return isOneOf(size, {1, 2, 4}) ? QStringLiteral("ui%1").arg(size) : QString();
    case Bool:
        return isOneOf(size, {1, 2, 4}) ? QStringLiteral("boolean") : QString();
    case Float:
        return size == 8 ? QStringLiteral("r8") : QString();
    case Bcd:
        return size >= 2 && size <= 34 ? QStringLiteral("fixed") : QString();
    case Date:
        return size == 4 ? QStringLiteral("date") : QString();
    case Time:
        return size == 4 ? QStringLiteral("time") : QString();
    case TimeStamp:
        return size == 8 ? QStringLiteral("dateTime") : QString();
    default:
        break;
    }
    // From here on only text and byte types have a name. A varying one needs a prefix width that
    // can be read as a number; a fixed one needs at least one byte.
    const bool sized = varying ? isOneOf(size, {1, 2, 4}) : size > 0;
    if (!sized)
        return {};
    switch (base) {
    case ZString:
        return QStringLiteral("string");
    case Unicode:
        return QStringLiteral("string.uni");
    case Bytes:
        return varying ? QStringLiteral("bin.hex") : QStringLiteral("bytes");
    default:
        return {};
    }
}

// The column's XML type name and how its text is stored; a type that has none is refused.
void BinaryPacketReader::describe(Column &column) const
{
    if ((column.type & kArray) || isOneOf(column.base(), {Adt, Array, Reference}))
        failColumn(column, QStringLiteral("é de um tipo estruturado, que não é lido"));
    if (column.base() == Nested)
        failColumn(column, QStringLiteral("é um data set aninhado, que não é lido"));
    FieldDescription &description = column.description;
    description.typeName = xmlTypeName(column.base(), column.size, column.varying());
    if (description.typeName.isEmpty())
        failColumn(column,
                   QStringLiteral("tem um tipo que este leitor não conhece (%1, %2 bytes)")
                       .arg(column.type)
                       .arg(column.size));
    const bool text = isOneOf(column.base(), {ZString, Unicode, Bytes});
    // A fixed column without a WIDTH takes its stored size. A varying one doesn't, since its size
    // is only that of the length prefix.
    if (text && !column.varying() && description.width == 0)
        description.width = column.size;
    // Byte columns with a memo subtype match neither branch and keep the CodePage default, so
    // their content is decoded as text rather than written as Base64.
    if (column.base() == Unicode
        || description.subtype.compare(u"WideText", Qt::CaseInsensitive) == 0)
        column.text = TextForm::Utf16;
    else if (column.base() == Bytes && !isMemoSubtype(description.subtype))
        column.text = TextForm::Base64;
}

// Three layouts follow the type word: an array has a 32-bit count and then its elements, a varying
// value a length prefix and then its bytes, and a fixed value just its bytes. The array flag is
// tested first, so it wins when both are set.
Property BinaryPacketReader::readProperty()
{
    Property property;
    property.name = m_codePage.decode(m_in.take(m_in.u8()));
    property.size = m_in.u16();
    property.type = m_in.u16();
    if (property.type & kArray) {
        property.count = m_in.u32();
        // An array's elements count among the packet's values: each becomes text of its own.
        m_arrayValues += property.count;
        // Checked before the elements are taken or turned into text, with the row values added in,
        // so arrays and rows together stay within one limit.
        if (m_arrayValues + m_rowCount * qMax(1, m_columnCount) > kMaxCells)
            m_in.fail(QStringLiteral("a propriedade %1 passa do limite de %2 valores do pacote")
                          .arg(property.name)
                          .arg(kMaxCells));
        // A 32-bit count times a 16-bit size stays below 2^48, so the product can't overflow.
        property.data = m_in.take(property.count * property.size);
    } else if (property.type & kVarying) {
        if (!isOneOf(property.size, {1, 2, 4}))
            m_in.fail(QStringLiteral("a propriedade %1 tem um tamanho inválido (%2)")
                          .arg(property.name)
                          .arg(property.size));
        property.data = m_in.take(qint64(m_in.unsignedOfSize(property.size)));
    } else {
        property.data = m_in.take(property.size);
    }
    return property;
}

// CHANGE_LOG is applied to the rows, not kept; a property of a kind with no text is left out.
void BinaryPacketReader::readPacketProperty()
{
    const Property property = readProperty();
    if (property.name.compare(u"CHANGE_LOG", Qt::CaseInsensitive) == 0) {
        m_changeLog = propertyNumbers(property);
        return;
    }
    const QString text = propertyText(property);
    // Null means the value has no text form; an empty text is still a value and is kept.
    if (!text.isNull())
        m_description.properties.append({property.name, text});
}

// Returns an empty list for a single value, for elements that aren't integers and for sizes other
// than 1, 2, 4 or 8, so such a CHANGE_LOG reaches visibleRows() as no entries.
QList<qint64> BinaryPacketReader::propertyNumbers(const Property &property) const
{
    const quint16 base = property.type & kBaseTypeMask;
    if (property.count < 0 || !isOneOf(base, {Int, UInt}) || !isOneOf(property.size, {1, 2, 4, 8}))
        return {};
    QList<qint64> numbers;
    numbers.reserve(property.count);
    for (qint64 i = 0; i < property.count; ++i)
        numbers.append(littleEndianSigned(property.data.sliced(i * property.size, property.size)));
    return numbers;
}

// The numbers one after another, written straight into the text: a list of each number's own
// text would cost tens of bytes per element.
QString BinaryPacketReader::arrayText(const Property &property) const
{
    const quint16 base = property.type & kBaseTypeMask;
    // Keeps null and empty apart for readPacketProperty(): elements that can't be written as
    // numbers give null and drop the property, while an array with no elements gives an empty text
    // and stays.
    if (!isOneOf(base, {Int, UInt}) || !isOneOf(property.size, {1, 2, 4, 8}))
        return property.count > 0 ? QString() : QStringLiteral("");
    QString text;
    text.reserve(qsizetype(property.count) * 4);
    for (qint64 i = 0; i < property.count; ++i) {
        if (i > 0)
            text += u' ';
        text += QString::number(
            littleEndianSigned(property.data.sliced(i * property.size, property.size)));
    }
    return text;
}

// Gives a null string for a value that can't be shown as text. Arrays go to arrayText(); the rest
// is a single value.
QString BinaryPacketReader::propertyText(const Property &property) const
{
    const quint16 base = property.type & kBaseTypeMask;
    if (property.count >= 0)
        return arrayText(property);
    // Measures the bytes actually taken, because for a varying property the declared size is that
    // of its prefix.
    const bool sized = isOneOf(int(property.data.size()), {1, 2, 4, 8});
    switch (base) {
    case Int:
        return sized ? QString::number(littleEndianSigned(property.data)) : QString();
    case UInt:
        return sized ? QString::number(littleEndianUnsigned(property.data)) : QString();
    case Bool:
        return !sized                                ? QString()
            : littleEndianSigned(property.data) != 0 ? QStringLiteral("TRUE")
                                                     : QStringLiteral("FALSE");
    case ZString:
        return withoutTrailingNuls(m_codePage.decode(property.data));
    case Unicode:
        return fromUtf16(property.data);
    default:
        return {};
    }
}

QList<LoggedRow> BinaryPacketReader::readRows()
{
    // Two status bits per column, four columns to a byte, rounded up: 5 columns take 2 bytes.
    const qsizetype statusBytes = (m_columnCount + 3) / 4;
    QList<LoggedRow> rows;
    // The count is the file's word; each row takes at least its status bytes.
    rows.reserve(qsizetype(qMin<qint64>(m_rowCount, m_in.remaining() / (1 + statusBytes))));
    for (qint64 row = 0; row < m_rowCount; ++row) {
        LoggedRow logged;
        logged.state = m_in.u8();
        const QByteArrayView status = m_in.take(statusBytes);
        logged.values.resize(m_columnCount);
        for (int i = 0; i < m_columnCount; ++i) {
            // Column 5 has its bits in byte 1, shifted by 2, so a status byte of 0x08 there gives
            // 2. Only 0 means that value bytes follow; for 1 and 3 the value stays null and
            // nothing is read, which keeps the cursor in step with the next column.
            const int blank = (quint8(status.at(i / 4)) >> (2 * (i % 4))) & 0x3;
            if (blank == 2) {
                // The flags are sized only in a row that has an unchanged value; in other rows the
                // list stays empty. Resizing again for a later column keeps the flags already set.
                logged.unchanged.resize(m_columnCount);
                logged.unchanged[i] = true;
            } else if (blank == 0) {
                logged.values[i] = readValue(m_columns.at(i));
            }
        }
        rows.append(std::move(logged));
    }
    return rows;
}

// Must consume exactly the bytes of this value, since the next column or row starts right after
// it.
QVariant BinaryPacketReader::readValue(const Column &column)
{
    if (isOneOf(column.base(), {Int, UInt, Bool, Float, Bcd}))
        return readNumber(column);
    if (isOneOf(column.base(), {Date, Time, TimeStamp}))
        return readMoment(column);
    return textValue(column, readRun(column));
}

// The cursor assembles the eight bytes as an integer, and copying its bits gives the double on a
// machine of either byte order.
double BinaryPacketReader::readDouble()
{
    const quint64 bits = m_in.unsignedOfSize(8);
    double number = 0;
    std::memcpy(&number, &bits, sizeof number);
    return number;
}

QVariant BinaryPacketReader::readNumber(const Column &column)
{
    const int size = column.size;
    switch (column.base()) {
    case Int: {
        const qint64 number = m_in.signedOfSize(size);
        // Only 8-byte integers become 64-bit variants; smaller ones fit an int.
        return size == 8 ? QVariant(qlonglong(number)) : QVariant(int(number));
    }
    case UInt: {
        const quint64 number = m_in.unsignedOfSize(size);
        // Four unsigned bytes reach 4,294,967,295, beyond a 32-bit int, so they need the wider
        // variant; one or two bytes do not.
        return size == 4 ? QVariant(qlonglong(number)) : QVariant(int(number));
    }
    case Bool:
        return m_in.unsignedOfSize(size) != 0;
    case Float:
        return readDouble();
    default:
        break;
    }
    // Bcd is the one numeric type left here. The full column size is taken even when the digits
    // use less, so the cursor ends at the next value.
    const std::optional<double> number = decodeBcd(m_in.take(size));
    if (!number)
        failColumn(column, QStringLiteral("tem um valor BCD inválido"));
    return *number;
}

// Local date and time, as the XML form's values are read.
QVariant BinaryPacketReader::readMoment(const Column &column)
{
    if (column.base() == Date) {
        const QDate date = dateOfDay(m_in.signedOfSize(4));
        if (!date.isValid())
            failColumn(column, QStringLiteral("tem uma data inválida"));
        return date;
    }
    if (column.base() == Time) {
        const qint64 msecs = m_in.signedOfSize(4);
        // Midnight is 0 and the last valid value is 86,399,999; 24:00 is refused.
        if (msecs < 0 || msecs >= kMsecsPerDay)
            failColumn(column, QStringLiteral("tem uma hora inválida"));
        return QTime::fromMSecsSinceStartOfDay(int(msecs));
    }
    // Milliseconds counted so that the whole days are the number dateOfDay() expects:
    // 63,082,411,200,000 is day 730120 with 43,200,000 left over, or 2000-01-01 12:00.
    const double msecs = readDouble();
    // Tested before the casts to qint64, which are undefined for NaN, infinity or a number too
    // large. The bound lies well past year 9999, so dateOfDay() still makes the final decision on
    // the date.
    const bool inRange = std::isfinite(msecs) && msecs >= 0 && msecs < 1e15;
    const QDate date = inRange ? dateOfDay(qint64(msecs) / kMsecsPerDay) : QDate();
    if (!date.isValid())
        failColumn(column, QStringLiteral("tem uma data e hora inválida"));
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(qint64(msecs) % kMsecsPerDay)));
}

// For a varying column of size 2, the prefix 05 00 means that five bytes follow. A length beyond
// the end of the input makes the cursor throw.
QByteArrayView BinaryPacketReader::readRun(const Column &column)
{
    if (!column.varying())
        return m_in.take(column.size);
    return m_in.take(qint64(m_in.unsignedOfSize(column.size)));
}

QVariant BinaryPacketReader::textValue(const Column &column, QByteArrayView bytes) const
{
    switch (column.text) {
    case TextForm::Utf16:
        return fromUtf16(bytes);
    case TextForm::Base64:
        // Text fields can't hold raw bytes unchanged, so they are encoded, and every byte is kept,
        // NULs included.
        return QString::fromLatin1(bytes.toByteArray().toBase64());
    case TextForm::CodePage:
        break;
    }
    // In a fixed column the text ends at the first NUL and the rest of the field is ignored, so it
    // is cut before decoding. A varying value has its own length, so only NULs at its end are
    // dropped.
    if (!column.varying()) {
        const qsizetype end = bytes.indexOf('\0');
        return m_codePage.decode(end < 0 ? bytes : bytes.first(end));
    }
    return withoutTrailingNuls(m_codePage.decode(bytes));
}

// The reason follows the field's name in a Portuguese sentence, so it must start with a verb, as
// in "tem uma data inválida". It never returns, which lets callers use the checked value straight
// afterwards.
void BinaryPacketReader::failColumn(const Column &column, const QString &reason) const
{
    m_in.fail(QStringLiteral("o campo %1 %2").arg(column.name, reason));
}

} // namespace

// Looks at four bytes only, so a true result doesn't mean the packet can be read; shorter input
// gives false.
bool isBinaryDataPacket(QByteArrayView bytes)
{
    return bytes.startsWith("\x96\x19\xE0\xBD");
}

DataPacketContents readBinaryDataPacket(QByteArrayView bytes, const QString &source,
                                        const CodePage &codePage)
{
    // The reader lives only for this expression, so the references it holds to the arguments stay
    // valid throughout.
    return BinaryPacketReader(bytes, source, codePage).read();
}

} // namespace juntamesa
