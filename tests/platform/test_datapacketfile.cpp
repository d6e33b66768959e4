/*
 * Checks that data packets survive the way to XML and back, and that input which cannot be read or
 * written ends in a DatabaseError with a Portuguese text. Most tests build a packet in memory and
 * compare it with what the reader returns, either for bytes the writer has just made or for bytes
 * spelled out by hand. The error tests walk tables of cases and look for a fragment of the
 * message, with the case's name kept in the trace so a failure points to its row. One sample
 * packet with awkward values serves the round trips and also the truncated file.
 */
#include "platform/DataPacketFile.h"
#include "platform/DatabaseError.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

namespace juntamesa {

// Readable failures: the columns and every value as text.
void PrintTo(const DataPacket &packet, std::ostream *out)
{
    // GoogleTest finds this function through the namespace of DataPacket, so it has to stay in
    // juntamesa; moved elsewhere it would not be used.
    for (const FieldDef &field : packet.fields())
        *out << field.name.toStdString() << ':' << int(field.type) << '/' << field.width << ' ';
    for (int row = 0; row < packet.rowCount(); ++row) {
        *out << "\n  ";
        // A null prints as NULL so that it can be told from an empty text in a failed comparison.
        for (const QVariant &value : packet.row(row))
            *out << (value.isNull() ? "NULL" : fieldText(value).toStdString()) << " | ";
    }
}

} // namespace juntamesa

namespace {

using juntamesa::DatabaseError;
using juntamesa::DataPacket;
using juntamesa::FieldDef;
using juntamesa::FieldType;

// Passed to the reader beside the bytes just to be named in its error messages; no file of this
// name is opened for it.
const QString kSource = QStringLiteral("PARAMETROSVEK.CDS");

// The message of the DatabaseError the bytes raise; a test failure when they read.
std::string readError(QByteArrayView bytes)
{
    // Only DatabaseError is caught. Another exception type leaves the helper and fails the calling
    // test.
    try {
        juntamesa::readDataPacket(bytes, kSource);
    } catch (const DatabaseError &error) {
        return error.message().toStdString();
    }
    // Records the failure without stopping, so the remaining cases still run; the caller then gets
    // an empty message. The input is cut to 200 bytes because some cases are tens of kilobytes
    // long.
    ADD_FAILURE()
        << "no DatabaseError for: "
        << bytes.first(std::min<qsizetype>(bytes.size(), 200)).toByteArray().toStdString();
    return {};
}

// One column for each field kind these tests use, and three rows: awkward values, edge values and
// nulls. Values are matched to columns by position, so a new column needs a value in each row.
DataPacket everyKindPacket()
{
    DataPacket packet({
        {QStringLiteral("NMOPERADOR"), FieldType::String, 30},
        {QStringLiteral("DSOBSERVACAO"), FieldType::WideString, 40},
        {QStringLiteral("NRPESMESAVEN"), FieldType::Integer, 0},
        {QStringLiteral("NRSEQVENDA"), FieldType::LargeInt, 0},
        {QStringLiteral("VRTOTAL"), FieldType::Float, 0},
        {QStringLiteral("IDATIVO"), FieldType::Boolean, 0},
        {QStringLiteral("DTHRABERTURA"), FieldType::DateTime, 0},
        {QStringLiteral("DTMOVIMENTO"), FieldType::Date, 0},
        {QStringLiteral("HRABERTURA"), FieldType::Time, 0},
    });
    // Quotes, angle brackets and the ampersand need escaping inside an attribute, and a raw line
    // break or tab would come back as a space, since XML normalizes attribute values. The integer
    // is the lowest 32-bit one, written as a subtraction because 2147483648 does not fit an int.
    // 9007199254740993 is 2^53 + 1, which a double cannot hold: a detour through one would return
    // ...992.
    packet.appendRow({QStringLiteral("Conceição \"Zé\" <caixa> & 'cia'"),
                      QStringLiteral("linha 1\nlinha 2\ttab € ñ 日本"), -2147483647 - 1,
                      qlonglong(9007199254740993LL), 0.1, true,
                      QDateTime(QDate(2003, 3, 11), QTime(18, 47, 52, 123)), QDate(1999, 12, 31),
                      QTime(0, 0, 0, 1)});
    // Edges of the other kinds: a float that needs an exponent, midnight, two leap days (2000 is
    // one because it divides by 400) and the last millisecond of a day.
    packet.appendRow({QString(), QString(), 0, qlonglong(-1), -1234.5678e-300, false,
                      QDateTime(QDate(2024, 2, 29), QTime(0, 0)), QDate(2000, 2, 29),
                      QTime(23, 59, 59, 999)});
    // Nine default QVariants, one per column, make a row of nulls; the count has to follow the
    // column list.
    packet.appendRow(QList<QVariant>(9));
    return packet;
}

TEST(DataPacketFile, RoundTripKeepsEveryKindNullsAndAwkwardText)
{
    const DataPacket packet = everyKindPacket();
    // The expected value is the packet itself, so a mistake that writer and reader share would
    // pass here. The next test pins the written bytes for that reason.
    EXPECT_EQ(juntamesa::readDataPacket(juntamesa::writeDataPacket(packet)), packet);
}

TEST(DataPacketFile, WritesTheShapeOtherSoftwareReads)
{
    // The wide column of 20 characters is expected as WIDTH 40, because string.uni counts bytes,
    // two per UTF-16 unit. A plain string keeps its 4.
    DataPacket packet({{QStringLiteral("CDFILIAL"), FieldType::String, 4},
                       {QStringLiteral("NMOPERADOR"), FieldType::WideString, 20},
                       {QStringLiteral("NRPESMESAVEN"), FieldType::Integer, 0}});
    // The null in the middle must leave its attribute out of the ROW element, not write it empty.
    packet.appendRow({QStringLiteral("0001"), QVariant(), 4});
    const QByteArray expected
        = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
          "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>\n"
          "<FIELD attrname=\"CDFILIAL\" fieldtype=\"string\" WIDTH=\"4\"/>\n"
          "<FIELD attrname=\"NMOPERADOR\" fieldtype=\"string.uni\" WIDTH=\"40\"/>\n"
          "<FIELD attrname=\"NRPESMESAVEN\" fieldtype=\"i4\"/>\n"
          "</FIELDS><PARAMS/></METADATA><ROWDATA>\n"
          "<ROW CDFILIAL=\"0001\" NRPESMESAVEN=\"4\"/>\n"
          "</ROWDATA></DATAPACKET>\n";
    EXPECT_EQ(juntamesa::writeDataPacket(packet).toStdString(), expected.toStdString());
}

TEST(DataPacketFile, FileRoundTripReplacesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PARAMETROSVEK.CDS"));
    // The first packet has a different column, so an append or a second write that did nothing
    // would show in the comparison.
    juntamesa::writeDataPacketFile(DataPacket({{QStringLiteral("OLD"), FieldType::Integer, 0}}),
                                   path);
    juntamesa::writeDataPacketFile(everyKindPacket(), path);
    EXPECT_EQ(juntamesa::readDataPacketFile(path), everyKindPacket());
}

TEST(DataPacketFile, WriterRefusesWhatTheFileCannotHold)
{
    struct Case
    {
        const char *fault;
        DataPacket packet;
        const char *message;
    };
    // U+0001 is forbidden in XML 1.0 even as a character reference, so escaping cannot save it and
    // the writer has to refuse the value.
    DataPacket controlCharacter({{QStringLiteral("NMOPERADOR"), FieldType::String, 0}});
    controlCharacter.appendRow({QStringLiteral("Jo\u0001ão")});
    // Parentheses and an asterisk cannot stand in an attribute name. CDFILIAL and cdfilial would
    // be two valid attributes, but the reader matches names without regard to case and could not
    // tell them apart.
    const Case cases[] = {
        {"column name that is no XML name",
         DataPacket({{QStringLiteral("COUNT(*)"), FieldType::Integer, 0}}), "COUNT(*)"},
        {"two columns one attribute",
         DataPacket({{QStringLiteral("CDFILIAL"), FieldType::String, 0},
                     {QStringLiteral("cdfilial"), FieldType::String, 0}}),
         "cdfilial aparece mais de uma vez"},
        {"control character in a value", controlCharacter, "campo NMOPERADOR"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        try {
            juntamesa::writeDataPacket(c.packet);
            ADD_FAILURE() << "written";
        } catch (const DatabaseError &error) {
            EXPECT_NE(error.message().indexOf(QString::fromUtf8(c.message)), -1)
                << error.message().toStdString();
        }
    }
}

TEST(DataPacketFile, DecodesOperatorNamesInEachEncoding)
{
    struct Case
    {
        // Names the wrong behaviour the row would catch, not the expected result.
        const char *fault;
        QByteArray head;
        // The same operator name in the bytes of the row's encoding; each row has to decode to one
        // and the same text.
        QByteArray name;
    };
    // Bytes E7 and E3 are ç and ã in Windows-1252 but form no valid UTF-8 here, which is how an
    // undeclared file can be told apart. 93 and 94 are curly quotes in Windows-1252 and control
    // characters in ISO-8859-1, so the second row expects a declared ISO-8859-1 to be read as
    // Windows-1252. The literals break before "caixa" because a hex escape would otherwise swallow
    // its first letters, c and a.
    const Case cases[] = {
        {"undeclared Windows-1252 taken as UTF-8", "",
         "Concei\xE7\xE3o Jo\xE3o \x93"
         "caixa\x94"},
        {"declared ISO-8859-1 ignored", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n",
         "Concei\xE7\xE3o Jo\xE3o \x93"
         "caixa\x94"},
        {"declared windows-1252 unknown",
         "<?xml version='1.0' encoding='windows-1252' standalone='yes'?>",
         "Concei\xE7\xE3o Jo\xE3o \x93"
         "caixa\x94"},
        {"UTF-8 with a BOM refused", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
         "Concei\xC3\xA7\xC3\xA3o Jo\xC3\xA3o \xE2\x80\x9C"
         "caixa\xE2\x80\x9D"},
        {"undeclared UTF-8 taken as Windows-1252", "",
         "Concei\xC3\xA7\xC3\xA3o Jo\xC3\xA3o \xE2\x80\x9C"
         "caixa\xE2\x80\x9D"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        const QByteArray bytes = c.head
            + "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
              "<FIELD attrname=\"NMOPERADOR\" fieldtype=\"string\" WIDTH=\"30\"/>"
              "</FIELDS><PARAMS/></METADATA><ROWDATA><ROW NMOPERADOR=\""
            + c.name + "\"/></ROWDATA></DATAPACKET>";
        const DataPacket packet = juntamesa::readDataPacket(bytes, kSource);
        // Stops the whole test, not just this case, since the next line needs a first row to read.
        ASSERT_EQ(packet.rowCount(), 1);
        EXPECT_EQ(packet.value(0, 0).toString().toStdString(), "Conceição João “caixa”");
    }
}

TEST(DataPacketFile, ReadsForeignFieldKindsAndIgnoresWhatItDoesNotKnow)
{
    // Mixes what other writers may produce: CRLF line ends, attribute names in either case, a
    // PARAM inside a FIELD, a comment, a nested element in a row, and attributes such as RowState
    // that no field defines.
    const QByteArray bytes
        = "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n"
          "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>\r\n"
          "<FIELD attrname=\"CDFILIAL\" fieldtype=\"string\" width=\"4\"/>\r\n"
          "<FIELD ATTRNAME=\"NMOPERADOR\" FIELDTYPE=\"string.uni\" WIDTH=\"60\" "
          "SUBTYPE=\"Text\"><PARAM Name=\"ORIGIN\" Value=\"OPERADOR.NMOPERADOR\"/></FIELD>\r\n"
          "<FIELD attrname=\"NRPESMESAVEN\" fieldtype=\"i2\" required=\"true\"/>\r\n"
          "<FIELD attrname=\"CDCAIXA\" fieldtype=\"ui4\"/>\r\n"
          "<FIELD attrname=\"NRSEQVENDA\" fieldtype=\"i8\"/>\r\n"
          "<FIELD attrname=\"VRTOTAL\" fieldtype=\"fixed\" DECIMALS=\"2\" WIDTH=\"15\"/>\r\n"
          "<FIELD attrname=\"VRDESCONTO\" fieldtype=\"bcd\"/>\r\n"
          "<FIELD attrname=\"IDATIVO\" fieldtype=\"boolean\"/>\r\n"
          "<FIELD attrname=\"DTMOVIMENTO\" fieldtype=\"date\"/>\r\n"
          "<FIELD attrname=\"HRABERTURA\" fieldtype=\"time\"/>\r\n"
          "<FIELD attrname=\"DTHRABERTURA\" fieldtype=\"dateTime\"/>\r\n"
          "<FIELD attrname=\"DTHRFECHAMENTO\" fieldtype=\"SQLdateTime\"/>\r\n"
          "<FIELD attrname=\"IMFOTO\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/>\r\n"
          "</FIELDS><PARAMS LCID=\"1046\" CHANGE_LOG=\"1 0 4\"/></METADATA>"
          "<!-- gravado pelo terminal --><ROWDATA>\r\n"
          "<ROW RowState=\"4\" CDFILIAL=\"0001\" nmoperador=\"Ana\" NRPESMESAVEN=\" 4 \" "
          "CDCAIXA=\"12\" NRSEQVENDA=\"123456789012\" VRTOTAL=\"12.50\" VRDESCONTO=\"0\" "
          "IDATIVO=\"TRUE\" DTMOVIMENTO=\"20030311\" HRABERTURA=\"18:47:52000\" "
          "DTHRABERTURA=\"20030311T18:47:52000\" DTHRFECHAMENTO=\"20030311T23:05:00123\" "
          "IMFOTO=\"00FF\"/>\r\n"
          "<ROW RowState=\"8\" NRPESMESAVEN=\"\" IDATIVO=\"False\"><NESTED/></ROW>\r\n"
          "</ROWDATA></DATAPACKET>\r\n";
    // The kinds narrow to those of the packet: i2 becomes Integer, while ui4 becomes LargeInt
    // because 4294967295 does not fit a signed 32-bit integer. Both fixed and bcd become Float and
    // lose their width, bin.hex stays text, and string.uni halves its WIDTH from 60 to 30.
    DataPacket expected({
        {QStringLiteral("CDFILIAL"), FieldType::String, 4},
        {QStringLiteral("NMOPERADOR"), FieldType::WideString, 30},
        {QStringLiteral("NRPESMESAVEN"), FieldType::Integer, 0},
        {QStringLiteral("CDCAIXA"), FieldType::LargeInt, 0},
        {QStringLiteral("NRSEQVENDA"), FieldType::LargeInt, 0},
        {QStringLiteral("VRTOTAL"), FieldType::Float, 0},
        {QStringLiteral("VRDESCONTO"), FieldType::Float, 0},
        {QStringLiteral("IDATIVO"), FieldType::Boolean, 0},
        {QStringLiteral("DTMOVIMENTO"), FieldType::Date, 0},
        {QStringLiteral("HRABERTURA"), FieldType::Time, 0},
        {QStringLiteral("DTHRABERTURA"), FieldType::DateTime, 0},
        {QStringLiteral("DTHRFECHAMENTO"), FieldType::DateTime, 0},
        {QStringLiteral("IMFOTO"), FieldType::String, 0},
    });
    // Blanks around " 4 " are dropped and "TRUE" counts as true. The digits after the minutes are
    // two of seconds and three of milliseconds: "52000" is 52 s and 0 ms, "00123" is 0 s and 123
    // ms.
    expected.appendRow({QStringLiteral("0001"), QStringLiteral("Ana"), 4, qlonglong(12),
                        qlonglong(123456789012LL), 12.5, 0.0, true, QDate(2003, 3, 11),
                        QTime(18, 47, 52), QDateTime(QDate(2003, 3, 11), QTime(18, 47, 52)),
                        QDateTime(QDate(2003, 3, 11), QTime(23, 5, 0, 123)),
                        QStringLiteral("00FF")});
    // Thirteen nulls, one per column, with IDATIVO at index 7 set to false. The empty NRPESMESAVEN
    // attribute has to read as null, just like the attributes the row leaves out.
    QList<QVariant> second(13);
    second[7] = false;
    expected.appendRow(second);
    EXPECT_EQ(juntamesa::readDataPacket(bytes, kSource), expected);
}

TEST(DataPacketFile, ColumnsWithoutRowsGiveAnEmptyPacket)
{
    const QByteArray fields = "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                              "<FIELD attrname=\"CDFILIAL\" fieldtype=\"string\" WIDTH=\"4\"/>"
                              "<FIELD attrname=\"NRPESMESAVEN\" fieldtype=\"i4\"/>"
                              "</FIELDS><PARAMS/></METADATA>";
    // The three ways to say "no rows": no ROWDATA element, a self-closed one, and one that holds
    // nothing but a line break.
    const QByteArray endings[]
        = {"</DATAPACKET>", "<ROWDATA/></DATAPACKET>", "<ROWDATA>\n</ROWDATA></DATAPACKET>"};
    for (const QByteArray &ending : endings) {
        SCOPED_TRACE(ending.toStdString());
        const DataPacket packet = juntamesa::readDataPacket(fields + ending, kSource);
        EXPECT_EQ(packet.columnCount(), 2);
        // The columns keep their types even without a row to show them.
        EXPECT_EQ(packet.fields().at(1).type, FieldType::Integer);
        EXPECT_EQ(packet.rowCount(), 0);
    }
}

TEST(DataPacketFile, BadFilesRaiseAClearError)
{
    struct Case
    {
        const char *fault;
        QByteArray bytes;
        const char *message;
    };
    const QByteArray valid = juntamesa::writeDataPacket(everyKindPacket());
    // Left open on purpose, so that a case can add one more FIELD or close the list. Its two line
    // breaks count in the message that names a line: the bad integer comes after a third break,
    // hence "linha 4".
    const QByteArray head = "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>\n"
                            "<FIELD attrname=\"NRPESMESAVEN\" fieldtype=\"i4\"/>\n";
    QByteArray attributes;
    QByteArray fields;
    // Counts from 0 through 1024, so it makes 1025 names, one over the limit of 1024 attributes.
    // As columns, the same 1025 names times 4096 empty rows give 4198400 values, just over the
    // limit of 4194304, from a file of about 50 KB.
    for (int i = 0; i <= 1024; ++i) {
        attributes += " F" + QByteArray::number(i) + "=\"1\"";
        fields += "<FIELD attrname=\"F" + QByteArray::number(i) + "\"/>";
    }
    // Each input breaks one rule, so its fragment shows which check refused it. The entity case
    // expects the DTD itself to be refused, before an entity is expanded; the date case has month
    // 13; a BOM with blanks counts as empty, like no bytes at all.
    const Case cases[] = {
        {"not XML read as a packet", "CDFILIAL=0001;NRPESMESAVEN=4", "não é XML válido"},
        {"other root element accepted", "<DATASET><FIELDS/></DATASET>",
         "raiz é <DATASET>, e não <DATAPACKET>"},
        {"missing FIELDS accepted",
         "<DATAPACKET Version=\"2.0\"><METADATA/><ROWDATA/></DATAPACKET>",
         "faltam as definições de campos"},
        {"FIELD without attrname accepted",
         head + "<FIELD fieldtype=\"i4\"/></FIELDS></METADATA></DATAPACKET>",
         "<FIELD> não tem attrname"},
        {"duplicate field differing in case accepted",
         head
             + "<FIELD attrname=\"nrPesMesaVen\" "
               "fieldtype=\"i4\"/></FIELDS></METADATA></DATAPACKET>",
         "nrPesMesaVen está definido mais de uma vez"},
        {"bad integer read as NULL",
         head
             + "</FIELDS></METADATA><ROWDATA>\n<ROW NRPESMESAVEN=\"doze\"/></ROWDATA></DATAPACKET>",
         "valor \"doze\" inválido para o campo NRPESMESAVEN (inteiro), linha 4"},
        {"bad date read as NULL",
         "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"DTMOVIMENTO\" fieldtype=\"date\"/>"
         "</FIELDS></METADATA><ROWDATA><ROW DTMOVIMENTO=\"20031311\"/></ROWDATA></DATAPACKET>",
         "campo DTMOVIMENTO (data)"},
        {"rows before their columns", "<DATAPACKET><ROWDATA/><METADATA/></DATAPACKET>",
         "(<FIELDS>) antes de <ROWDATA>"},
        {"truncated file accepted", valid.left(valid.size() * 2 / 3), "termina antes do fim"},
        {"empty file accepted", "", "está vazio"},
        {"BOM and blanks only accepted", "\xEF\xBB\xBF \r\n", "está vazio"},
        {"entity expansion allowed",
         "<!DOCTYPE DATAPACKET [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>"
         "<DATAPACKET b=\"&b;\"/>",
         "DTD não são aceitas"},
        {"element with endless attributes handed to the reader",
         "<DATAPACKET><ROWDATA><ROW" + attributes + "/></ROWDATA></DATAPACKET>",
         "mais de 1024 atributos"},
        {"NULL rows bounded by the file size alone",
         "<DATAPACKET><METADATA><FIELDS>" + fields + "</FIELDS></METADATA><ROWDATA>"
             + QByteArray("<ROW/>").repeated(4096) + "</ROWDATA></DATAPACKET>",
         "limite de 4194304 valores"},
        {"unknown encoding decoded as something else",
         R"(<?xml version="1.0" encoding="EBCDIC-CP-US"?><DATAPACKET/>)",
         "codificação não suportada: ebcdic-cp-us"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        const std::string message = readError(c.bytes);
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the prefix. It holds the source name, which lets staff see which file is bad. The empty
        // text readError returns when nothing was thrown fails here too.
        EXPECT_EQ(message.rfind("Arquivo de dados inválido: PARAMETROSVEK.CDS: ", 0), 0u)
            << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

TEST(DataPacketFile, UnreadableFilesRaiseAClearError)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("PARAMETROSVEK.CDS"));
    const QString huge = dir.filePath(QStringLiteral("ENORME.CDS"));
    QFile file(huge);
    // Growing the file by resize gives it its length without writing content: 16777217 bytes, one
    // more than 16 MiB. An ASSERT, because without that size the second case would prove nothing.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(16 * 1024 * 1024 + 1));
    file.close();
    // The message is a QString, not a literal as in the other tables, because two of the texts
    // contain the path of the temporary folder.
    const struct
    {
        const char *fault;
        QString path;
        QString message;
    } cases[] = {
        {"missing file", missing, QStringLiteral("Arquivo de dados não encontrado: ") + missing},
        {"file over the limit read whole", huge, QStringLiteral("acima do limite de 16 MiB")},
        {"folder read as a file", dir.path(), QStringLiteral("arquivo de dados ") + dir.path()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        try {
            juntamesa::readDataPacketFile(c.path);
            ADD_FAILURE() << "read";
        } catch (const DatabaseError &error) {
            EXPECT_TRUE(error.message().contains(c.message)) << error.message().toStdString();
        }
    }
}

} // namespace
