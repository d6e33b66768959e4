// The binary data-packet file, read through the same entry as the XML one: every flat type,
// NULLs, code pages, a change log, and damaged files, each compared with its XML form.
#include "BinaryPacketWriter.h"
#include "platform/DataPacketFile.h"
#include "platform/DatabaseError.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>

namespace juntamesa {

// Readable failures: the columns with their descriptions and every value as text.
void PrintTo(const DataPacketContents &contents, std::ostream *out)
{
    const DataPacket &packet = contents.packet;
    for (int i = 0; i < packet.columnCount(); ++i) {
        const FieldDef &field = packet.fields().at(i);
        *out << field.name.toStdString() << ':' << int(field.type) << '/' << field.width;
        // A description list shorter than the column list prints its extra columns without
        // brackets, so a mismatch in count shows in the failure text instead of an index past the
        // end.
        if (i < contents.description.fields.size()) {
            const FieldDescription &d = contents.description.fields.at(i);
            *out << '[' << d.typeName.toStdString() << ' ' << d.subtype.toStdString() << ' '
                 << d.width << ' ' << d.decimals << ' ' << d.required << d.readOnly << d.hidden
                 << ']';
        }
        *out << ' ';
    }
    for (const PacketProperty &property : contents.description.properties)
        *out << property.name.toStdString() << '=' << property.value.toStdString() << ' ';
    for (int row = 0; row < packet.rowCount(); ++row) {
        *out << "\n  ";
        // NULL is spelled out because an empty text would otherwise look the same in the output.
        for (const QVariant &value : packet.row(row))
            *out << (value.isNull() ? "NULL" : fieldText(value).toStdString()) << " | ";
    }
}

} // namespace juntamesa

namespace {

using namespace juntamesa;
using namespace juntamesa::testing;

// The name handed to the reader as the origin of the bytes; the tests of damaged files look for it
// in the error text.
const QString kSource = QStringLiteral("PARAMETROSVEK.CDS");

// Returns the text of the DatabaseError raised for the bytes. When none is raised it records a
// failure and returns an empty string, so the caller's search for a message fails too. An
// exception of another type is not caught and reaches the test framework. An empty codePage leaves
// the choice to the reader.
std::string readError(QByteArrayView bytes, const QString &codePage = {})
{
    try {
        readDataPacketContents(bytes, kSource, codePage);
    } catch (const DatabaseError &error) {
        return error.message().toStdString();
    }
    ADD_FAILURE() << "no DatabaseError for " << bytes.size() << " bytes";
    return {};
}

// Describes a column by its XML type name. A width of 0 stands for no declared width, and the
// flags and decimals keep their defaults, so a caller that needs them sets them on the result.
FieldDescription described(const QString &typeName, int width = 0, const QString &subtype = {})
{
    FieldDescription description;
    description.typeName = typeName;
    description.width = width;
    description.subtype = subtype;
    return description;
}

// One column of each flat type, a row of values and a row of NULLs.
struct FlatTypes
{
    QByteArray binary;
    // What the reader must return for the binary above, assembled by hand and not by reading
    // anything.
    DataPacketContents expected;
};

// Builds the file and its expected contents side by side. Each call of add appends one entry to
// every list, so index i means the same column in the fields, descriptions, cells and expected
// values; a column added to only one of them would shift all comparisons after it.
FlatTypes everyFlatType()
{
    BinaryPacketWriter writer;
    DataPacketContents expected;
    QList<FieldDef> fields;
    QList<BinaryCell> values;
    QList<QVariant> expectedValues;
    // The width, subtype and decimals calls must come after column(), because they apply to the
    // column added last.
    const auto add = [&](const QString &name, quint16 type, quint16 size, BinaryCell cell,
                         const FieldDescription &description, QVariant value) {
        writer.column(name, type, size);
        // The whole type value is compared, so only a fixed text skips the width; a varying one,
        // with kBinVarying added, still writes it. CDLOJA has size 4 and is expected with width 4,
        // which the reader therefore has to take from the column size.
        if (description.width > 0 && type != kBinZString)
            writer.width(description.width);
        if (!description.subtype.isEmpty())
            writer.subtype(description.subtype);
        if (description.decimals > 0)
            writer.decimals(description.decimals);
        fields.append(fieldDefOf(name, description));
        expected.description.fields.append(description);
        values.append(std::move(cell));
        expectedValues.append(std::move(value));
    };
    const QString name = QStringLiteral("João Conceição – ação");
    // For a varying column the size is that of the length prefix, here one byte, and binVarying
    // gets the same number. The dash in the name exists in Windows-1252 but not in Latin-1, so a
    // reader that mixes the two up fails here.
    add(QStringLiteral("NMOPERADOR"), kBinZString | kBinVarying, 1,
        binVarying(binCodePage1252(name), 1), described(QStringLiteral("string"), 40), name);
    // Two characters padded with zero bytes to the width of four must read as "01", without the
    // padding.
    add(QStringLiteral("CDLOJA"), kBinZString, 4, QByteArray("01\0\0", 4),
        described(QStringLiteral("string"), 4), QStringLiteral("01"));
    add(QStringLiteral("DSOBS"), kBinUnicode | kBinVarying, 2,
        binVarying(binUtf16(QStringLiteral("日本 € ñ")), 2),
        described(QStringLiteral("string.uni"), 60), QStringLiteral("日本 € ñ"));
    add(QStringLiteral("NRI1"), kBinInt, 1, binInteger(-5, 1), described(QStringLiteral("i1")), -5);
    add(QStringLiteral("NRI2"), kBinInt, 2, binInteger(-300, 2), described(QStringLiteral("i2")),
        -300);
    // The expected value is written as a subtraction because 2147483648 does not fit an int, and
    // its negation would make the QVariant hold a wider type.
    add(QStringLiteral("NRI4"), kBinInt, 4, binInteger(-2147483648LL, 4),
        described(QStringLiteral("i4")), -2147483647 - 1);
    // This is 2^53 + 1, which a double cannot hold, so a reader that goes through floating point
    // returns a neighbouring number.
    add(QStringLiteral("NRI8"), kBinInt, 8, binInteger(9007199254740993LL, 8),
        described(QStringLiteral("i8")), qlonglong(9007199254740993LL));
    // The unsigned columns have all bits set: read as signed, the single byte would give -1
    // instead of 255.
    add(QStringLiteral("NRU1"), kBinUInt, 1, binInteger(255, 1), described(QStringLiteral("ui1")),
        255);
    add(QStringLiteral("NRU2"), kBinUInt, 2, binInteger(65535, 2), described(QStringLiteral("ui2")),
        65535);
    // 4294967295 is beyond the range of int, so the expected value is a 64-bit one.
    add(QStringLiteral("NRU4"), kBinUInt, 4, binInteger(4294967295LL, 4),
        described(QStringLiteral("ui4")), qlonglong(4294967295LL));
    add(QStringLiteral("IDATIVO"), kBinBool, 2, binInteger(1, 2),
        described(QStringLiteral("boolean")), true);
    add(QStringLiteral("VRTOTAL"), kBinFloat, 8, binDouble(0.1), described(QStringLiteral("r8")),
        0.1);
    add(QStringLiteral("VRMOEDA"), kBinFloat, 8, binDouble(-12.34),
        described(QStringLiteral("r8"), 0, QStringLiteral("Money")), -12.34);
    // The digits 0012345 with two decimals and the negative sign make -123.45; the leading zeros
    // must not change the value.
    FieldDescription bcd = described(QStringLiteral("fixed"), 10);
    bcd.decimals = 2;
    add(QStringLiteral("VRBCD"), kBinBcd, 10, binBcd("0012345", 2, true, 10), bcd, -123.45);
    add(QStringLiteral("DTMOVIMENTO"), kBinDate, 4, binDate(QDate(2003, 3, 11)),
        described(QStringLiteral("date")), QDate(2003, 3, 11));
    add(QStringLiteral("HRABERTURA"), kBinTime, 4, binTime(QTime(18, 47, 52, 123)),
        described(QStringLiteral("time")), QTime(18, 47, 52, 123));
    // A leap day at its last millisecond: losing the milliseconds or rounding up to the next day
    // shows at once.
    const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 59, 999));
    add(QStringLiteral("DTHRABERTURA"), kBinTimeStamp, 8, binTimeStamp(when),
        described(QStringLiteral("dateTime")), when);
    const QString memo = QStringLiteral("Observação\nlinha 2");
    // The three columns from here on share one binary type with a four-byte length prefix, and
    // only the subtype tells how to read the bytes: Text by the code page, WideText as UTF-16 and
    // Binary as base64.
    add(QStringLiteral("DSMEMO"), kBinBytes | kBinVarying, 4, binVarying(binCodePage1252(memo), 4),
        described(QStringLiteral("bin.hex"), 0, QStringLiteral("Text")), memo);
    add(QStringLiteral("DSMEMOUNI"), kBinBytes | kBinVarying, 4,
        binVarying(binUtf16(QStringLiteral("ação 日")), 4),
        described(QStringLiteral("bin.hex"), 0, QStringLiteral("WideText")),
        QStringLiteral("ação 日"));
    // The explicit length 3 is needed because the literal starts with a zero byte, at which a
    // plain C string would end. The bytes 00 FF 10 split into the six-bit groups 0, 15, 60 and 16,
    // which base64 writes as AP8Q.
    add(QStringLiteral("IMFOTO"), kBinBytes | kBinVarying, 4,
        binVarying(QByteArray("\x00\xFF\x10", 3), 4),
        described(QStringLiteral("bin.hex"), 0, QStringLiteral("Binary")), QStringLiteral("AP8Q"));
    writer.row(values);
    // The second row holds NULL in every column, whatever its type.
    writer.row(QList<BinaryCell>(values.size(), BinaryCell::null()));
    expected.packet = DataPacket(fields);
    expected.packet.appendRow(expectedValues);
    // Default-made QVariants are null, which is how the packet represents the NULL cells.
    expected.packet.appendRow(QList<QVariant>(fields.size()));
    return {writer.bytes(), expected};
}

// Compares three ways: the binary against the hand-made contents, the same contents after a trip
// through XML, and the shorter entry that returns only the packet.
TEST(BinaryDataPacket, EveryFlatTypeWithAndWithoutNullsReadsAsItsXmlForm)
{
    const FlatTypes file = everyFlatType();
    // Stops the test if the writer did not produce the signature of the binary form, since the
    // comparisons below would then prove nothing about it.
    ASSERT_TRUE(file.binary.startsWith("\x96\x19\xE0\xBD"));
    const DataPacketContents binary = readDataPacketContents(file.binary, kSource);
    EXPECT_EQ(binary, file.expected);
    const QByteArray xml = writeDataPacket(binary.packet, binary.description);
    // The same function reads both forms, so equality here also shows that the XML writer keeps
    // every value, NULL and description.
    EXPECT_EQ(readDataPacketContents(xml, kSource), binary) << xml.toStdString();
    EXPECT_EQ(readDataPacket(file.binary, kSource), file.expected.packet);
}

TEST(BinaryDataPacket, ValuesAtTheEdgesOfTheirTypes)
{
    struct Case
    {
        const char *edge;
        quint16 type;
        // Bytes a cell takes in the row, or the size of the length prefix when the type is
        // varying.
        quint16 size;
        QByteArray bytes;
        QVariant value;
    };
    // Each case sits at a limit where a conversion tends to slip. The BCD 25 with two decimals has
    // no digit before the point and gives 0.25; the fixed text 0001 fills all four bytes, so there
    // is no zero byte to mark its end.
    const Case cases[] = {
        {"the first day there is", kBinDate, 4, binDate(QDate(1, 1, 1)), QDate(1, 1, 1)},
        {"the last day XML can write", kBinDate, 4, binDate(QDate(9999, 12, 31)),
         QDate(9999, 12, 31)},
        {"the last millisecond of a day", kBinTime, 4, binTime(QTime(23, 59, 59, 999)),
         QTime(23, 59, 59, 999)},
        {"midnight of the first day", kBinTimeStamp, 8,
         binTimeStamp(QDateTime(QDate(1, 1, 1), QTime(0, 0))),
         QDateTime(QDate(1, 1, 1), QTime(0, 0))},
        {"a BCD zero with no digits", kBinBcd, 4, QByteArray(4, '\0'), 0.0},
        {"a BCD with every digit after the point", kBinBcd, 4, binBcd("25", 2, false, 4), 0.25},
        {"the smallest large integer", kBinInt, 8,
         binInteger(std::numeric_limits<qint64>::min(), 8),
         qlonglong(std::numeric_limits<qint64>::min())},
        {"a fixed text that fills its width", kBinZString, 4, QByteArray("0001"),
         QStringLiteral("0001")},
        {"an empty varying text", kBinZString | kBinVarying, 1, binVarying({}, 1), QString()},
        {"a boolean of one byte", kBinBool, 1, binInteger(0, 1), false},
    };
    for (const Case &c : cases) {
        const QByteArray binary = BinaryPacketWriter()
                                      .column(QStringLiteral("CAMPO"), c.type, c.size)
                                      .row({c.bytes})
                                      .bytes();
        const DataPacket packet = readDataPacket(binary, kSource);
        // Asserted rather than expected, because the lines below read row 0.
        ASSERT_EQ(packet.rowCount(), 1) << c.edge;
        // An empty text, a zero BCD and a false boolean are values and must stay apart from NULL.
        EXPECT_FALSE(packet.value(0, 0).isNull()) << c.edge;
        EXPECT_EQ(packet.value(0, 0), c.value)
            << c.edge << ": " << fieldText(packet.value(0, 0)).toStdString();
    }
}

TEST(BinaryDataPacket, ColumnAttributesAndPacketPropertiesAreKept)
{
    // CDFILIAL and NMCURTO store a one-byte length prefix, so that size says nothing about their
    // width: the first declares 4, the second none and is expected with 0. The fieldName call
    // replaces the short name NMCURTO, and only the long name appears in the result.
    const QByteArray binary
        = BinaryPacketWriter()
              .column(QStringLiteral("CDFILIAL"), kBinZString | kBinVarying, 1,
                      kFieldRequired | kFieldReadOnly)
              .width(4)
              .column(QStringLiteral("NRSEQ"), kBinInt, 4, kFieldHidden)
              .subtype(QStringLiteral("Autoinc"))
              .column(QStringLiteral("NMCURTO"), kBinZString | kBinVarying, 1)
              .fieldName(QStringLiteral("NMOPERADORLOGINCOMPLETODOTERMINALFISCAL"))
              .packetProperty(QStringLiteral("LCID"), kBinUInt, 4, binInteger(1046, 4))
              .packetProperty(QStringLiteral("DATASET_NAME"), kBinZString | kBinVarying, 1,
                              binVarying("cdsParametros", 1))
              .packetProperty(QStringLiteral("READ_ONLY"), kBinBool, 2, binInteger(1, 2))
              .row({binVarying("0001", 1), binInteger(7, 4), binVarying("Ana", 1)})
              .bytes();
    FieldDescription filial = described(QStringLiteral("string"), 4);
    filial.required = true;
    filial.readOnly = true;
    FieldDescription sequence = described(QStringLiteral("i4"), 0, QStringLiteral("Autoinc"));
    sequence.hidden = true;
    // Packet properties are kept as text whatever their stored type: the four-byte integer 1046
    // becomes "1046" and the boolean 1 becomes "TRUE". The Autoinc column is still a plain Integer
    // field, with its subtype kept in the description only.
    DataPacketContents expected {
        DataPacket(
            {{QStringLiteral("CDFILIAL"), FieldType::String, 4},
             {QStringLiteral("NRSEQ"), FieldType::Integer, 0},
             {QStringLiteral("NMOPERADORLOGINCOMPLETODOTERMINALFISCAL"), FieldType::String, 0}}),
        {{filial, sequence, described(QStringLiteral("string"))},
         {{QStringLiteral("LCID"), QStringLiteral("1046")},
          {QStringLiteral("DATASET_NAME"), QStringLiteral("cdsParametros")},
          {QStringLiteral("READ_ONLY"), QStringLiteral("TRUE")}}}};
    expected.packet.appendRow({QStringLiteral("0001"), 7, QStringLiteral("Ana")});
    EXPECT_EQ(readDataPacketContents(binary, kSource), expected);

    const QByteArray xml
        = "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA>"
          "<FIELDS><FIELD attrname=\"CDFILIAL\" fieldtype=\"string\" required=\"true\" "
          "readonly=\"true\" WIDTH=\"4\"/><FIELD attrname=\"NRSEQ\" fieldtype=\"i4\" "
          "hidden=\"true\" SUBTYPE=\"Autoinc\"/><FIELD "
          "attrname=\"NMOPERADORLOGINCOMPLETODOTERMINALFISCAL\" "
          "fieldtype=\"string\"/></FIELDS><PARAMS LCID=\"1046\" "
          "DATASET_NAME=\"cdsParametros\" READ_ONLY=\"TRUE\"/></METADATA><ROWDATA>"
          "<ROW CDFILIAL=\"0001\" NRSEQ=\"7\" "
          "NMOPERADORLOGINCOMPLETODOTERMINALFISCAL=\"Ana\"/></ROWDATA></DATAPACKET>";
    EXPECT_EQ(readDataPacketContents(xml, kSource), expected) << "the XML form of the same file";
}

TEST(BinaryDataPacket, SingleByteTextIsInTheChosenCodePage)
{
    // The byte 0x80 tells the three pages apart: a euro sign in Windows-1252, a Cyrillic letter in
    // Windows-1251 and a control character in ISO-8859-15. The bytes C0 and E1 alone would not
    // separate the first page from the third.
    const QByteArray binary
        = BinaryPacketWriter()
              .column(QStringLiteral("NMOPERADOR"), kBinZString | kBinVarying, 1)
              .row({binVarying("\xC0\xE1\x80", 1)})
              .bytes();
    struct Case
    {
        const char *why;
        QString codePage;
        QString text;
    };
    const Case cases[] = {
        {"Windows-1252 by default, with its euro sign at 0x80", QString(), QStringLiteral("Àá€")},
        {"Windows-1251 when asked for", QStringLiteral("windows-1251"), QStringLiteral("АбЂ")},
        {"ISO-8859-15 when asked for", QStringLiteral("ISO-8859-15"), QStringLiteral("Àá\u0080")},
    };
    for (const Case &c : cases) {
        const DataPacket packet = readDataPacketContents(binary, kSource, c.codePage).packet;
        ASSERT_EQ(packet.rowCount(), 1) << c.why;
        EXPECT_EQ(packet.value(0, 0).toString(), c.text) << c.why;
    }

    qputenv("JUNTAMESA_CODE_PAGE", "windows-1251");
    const QString fromSetting = readDataPacket(binary, kSource).value(0, 0).toString();
    // The variable belongs to the whole process, so it is cleared before the check; left set, it
    // could change the text read by the tests that follow.
    qunsetenv("JUNTAMESA_CODE_PAGE");
    EXPECT_EQ(fromSetting, QStringLiteral("АбЂ")) << "the setting of the machine";
    EXPECT_NE(readError(binary, QStringLiteral("no-such-page")).find("no-such-page"),
              std::string::npos);
}

// Row 2 was modified (its new version is row 5), row 3 deleted, row 4 inserted and then
// modified (row 6, which keeps row 4's table number as unchanged).
TEST(BinaryDataPacket, AChangeLogShowsTheRowsAsTheDataSetDoes)
{
    // The log is a list of triples: row number counted from 1, the row it replaces or 0, and the
    // kind of change. So 4 0 4 is row 4 inserted, 5 2 8 is row 5 replacing row 2 as a
    // modification, 3 0 2 is row 3 deleted, and 6 4 8 is row 6 replacing row 4.
    const QByteArray binary
        = BinaryPacketWriter()
              .column(QStringLiteral("NRMESA"), kBinZString | kBinVarying, 1)
              .width(4)
              .column(QStringLiteral("NRPESMESAVEN"), kBinInt, 4)
              .changeLog({4, 0, 4, 5, 2, 8, 3, 0, 2, 6, 4, 8})
              .row({binVarying("01", 1), binInteger(1, 4)})
              .row({binVarying("02", 1), binInteger(2, 4)}, kRowOriginal)
              .row({binVarying("03", 1), binInteger(3, 4)}, kRowDeleted)
              .row({binVarying("04", 1), binInteger(4, 4)}, kRowInserted | kRowOriginal)
              .row({binVarying("02", 1), binInteger(20, 4)}, kRowModified)
              .row({BinaryCell::unchanged(), binInteger(40, 4)}, kRowInserted | kRowModified)
              .bytes();
    // Rows 1, 5 and 6 remain. The last one stores no table number of its own, so "04" has to be
    // fetched from row 4, the version it replaces.
    DataPacket expected({{QStringLiteral("NRMESA"), FieldType::String, 4},
                         {QStringLiteral("NRPESMESAVEN"), FieldType::Integer, 0}});
    expected.appendRow({QStringLiteral("01"), 1});
    expected.appendRow({QStringLiteral("02"), 20});
    expected.appendRow({QStringLiteral("04"), 40});
    const DataPacketContents contents = readDataPacketContents(binary, kSource);
    EXPECT_EQ(contents.packet, expected);
    EXPECT_TRUE(contents.description.properties.isEmpty()) << "the applied log is not kept";

    // RowState adds up the same flags as the binary rows: 5 is inserted (4) plus original (1), and
    // 12 is inserted (4) plus modified (8). Row 6 writes its table number in full here, where the
    // binary marks it as unchanged.
    const QByteArray xml = "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                           "<FIELD attrname=\"NRMESA\" fieldtype=\"string\" WIDTH=\"4\"/>"
                           "<FIELD attrname=\"NRPESMESAVEN\" fieldtype=\"i4\"/></FIELDS>"
                           "<PARAMS CHANGE_LOG=\"4 0 4 5 2 8 3 0 2 6 4 8\"/></METADATA><ROWDATA>"
                           "<ROW NRMESA=\"01\" NRPESMESAVEN=\"1\"/>"
                           "<ROW RowState=\"1\" NRMESA=\"02\" NRPESMESAVEN=\"2\"/>"
                           "<ROW RowState=\"2\" NRMESA=\"03\" NRPESMESAVEN=\"3\"/>"
                           "<ROW RowState=\"5\" NRMESA=\"04\" NRPESMESAVEN=\"4\"/>"
                           "<ROW RowState=\"8\" NRMESA=\"02\" NRPESMESAVEN=\"20\"/>"
                           "<ROW RowState=\"12\" NRMESA=\"04\" NRPESMESAVEN=\"40\"/>"
                           "</ROWDATA></DATAPACKET>";
    EXPECT_EQ(readDataPacketContents(xml, kSource), contents) << "the XML form of the same file";
}

TEST(BinaryDataPacket, EveryCutOfAFileRaisesAClearError)
{
    const QByteArray whole = everyFlatType().binary;
    // Starts at 4 so that the signature stays whole and the bytes are still recognised as the
    // binary form, and stops one byte short of the complete file. A cut that reads without error
    // fails as well, since readError then returns an empty text.
    for (qsizetype size = 4; size < whole.size(); ++size) {
        const std::string error = readError(whole.first(size));
        ASSERT_NE(error.find("PARAMETROSVEK.CDS"), std::string::npos) << size << ": " << error;
    }
    EXPECT_NE(readError(whole.first(40)).find("truncado"), std::string::npos);
}

TEST(BinaryDataPacket, DamagedOrUnreadableFilesRaiseAClearError)
{
    // A file of one column and one row, whose value is written as given, so a case can pair a type
    // with bytes that do not suit it.
    const auto oneColumn = [](quint16 type, quint16 size, const QByteArray &value) {
        return BinaryPacketWriter()
            .column(QStringLiteral("CAMPO"), type, size)
            .row({value})
            .bytes();
    };
    // Overwrites bytes at an offset from the start of the file without changing its length. The
    // array is taken by value, so the file passed in stays intact for the next case.
    const auto patched = [](QByteArray bytes, qsizetype at, const QByteArray &with) {
        return bytes.replace(at, with.size(), with);
    };
    // Valid as it stands, so each patched copy has a single fault and the error can only come from
    // that.
    const QByteArray good = oneColumn(kBinInt, 4, binInteger(1, 4));
    QByteArray manyColumns;
    {
        BinaryPacketWriter writer;
        // One column more than the 1024 that the reader accepts.
        for (int i = 0; i < 1025; ++i)
            writer.column(QStringLiteral("C%1").arg(i), kBinInt, 4);
        manyColumns = writer.bytes();
    }
    struct Case
    {
        const char *fault;
        QByteArray bytes;
        // Part of the Portuguese error text that names this fault, so a file refused for some
        // other reason does not pass.
        const char *message;
    };
    // Several values lie just past a limit. A day has 86400000 milliseconds, so the last valid
    // time is 86399999. One column times 5000000 rows exceeds 4194304 values, and the limit must
    // be reported although the file holds a single row. The upper half of the byte AF is 10, which
    // is no decimal digit. CDLOJA and cdloja clash because names are compared without regard to
    // case.
    const Case cases[] = {
        {"a nested data set", oneColumn(kBinNested, 4, binInteger(0, 4)), "aninhado"},
        {"an abstract data type", oneColumn(kBinAdt, 4, binInteger(0, 4)), "estruturado"},
        {"an array column", oneColumn(kBinInt | kBinArray, 4, binInteger(0, 4)), "estruturado"},
        {"a type the reader does not know", oneColumn(30, 4, binInteger(0, 4)), "não conhece"},
        {"an integer of three bytes", oneColumn(kBinInt, 3, binInteger(0, 3)), "não conhece"},
        {"a version from the future", patched(good, 4, binInteger(9, 2)), "versão 9"},
        {"no column descriptions", patched(good, 18, binInteger(0, 4)), "definições de campos"},
        {"a header size past the end", patched(good, 8, binInteger(100000, 4)), "cabeçalho"},
        {"rows that start inside the descriptions", patched(good, 22, binInteger(25, 2)),
         "cai dentro"},
        {"more columns than the XML reader takes", manyColumns, "limite de 1024"},
        {"more values than the XML reader takes", patched(good, 14, binInteger(5000000, 4)),
         "limite de 4194304 valores"},
        {"a length past the end of the file",
         oneColumn(kBinZString | kBinVarying, 2, binInteger(60000, 2) + "abc"), "truncado"},
        {"a date before year 1", oneColumn(kBinDate, 4, binInteger(0, 4)), "data inválida"},
        {"a time past midnight", oneColumn(kBinTime, 4, binInteger(86400000, 4)), "hora inválida"},
        {"a timestamp that is no number", oneColumn(kBinTimeStamp, 8, binDouble(qQNaN())),
         "data e hora inválida"},
        {"a BCD digit above nine", oneColumn(kBinBcd, 4, QByteArray("\x02\x00\xAF\x00", 4)),
         "BCD inválido"},
        {"a column defined twice",
         BinaryPacketWriter()
             .column(QStringLiteral("CDLOJA"), kBinInt, 4)
             .column(QStringLiteral("cdloja"), kBinInt, 4)
             .bytes(),
         "mais de uma vez"},
        {"a column without a name", BinaryPacketWriter().column(QString(), kBinInt, 4).bytes(),
         "não tem nome"},
        {"a file over the 16 MiB limit", good + QByteArray(16 * 1024 * 1024, '\0'), "16 MiB"},
    };
    // Expectations rather than assertions, so one wrong message does not hide the cases after it.
    for (const Case &c : cases) {
        const std::string error = readError(c.bytes);
        EXPECT_NE(error.find("PARAMETROSVEK.CDS"), std::string::npos) << c.fault << ": " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.fault << ": " << error;
    }
}

TEST(BinaryDataPacket, AFileOnDiskIsReadThroughTheSameEntry)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("PARAMETROSVEK.CDS"));
    const FlatTypes file = everyFlatType();
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file.binary);
    // Closed before reading, because QFile buffers its writes and the reader opens the path on its
    // own.
    out.close();
    EXPECT_EQ(readDataPacketFile(path), file.expected.packet);
    EXPECT_EQ(readDataPacketContentsFile(path), file.expected);
}

} // namespace
