/*
 * Turns the bytes of a data-packet file into rows with column descriptions, and writes such
 * packets back as XML. Reading checks the size, hands binary packets to their own reader, and
 * otherwise decodes the text, scans its markup for limits and only then parses it. The parser
 * collects column definitions, properties, raw rows and the change log from one pass, and applies
 * the log once the root element has been read. Writing checks names and characters as it goes and
 * throws instead of returning a partial document. The two directions share the date and time
 * formats, and both match column names without regard to letter case.
 */
#include "platform/DataPacketFile.h"

#include "platform/BinaryDataPacket.h"
#include "platform/ChangeLog.h"
#include "platform/DatabaseError.h"
#include "platform/PacketFileError.h"
#include "platform/RegularFile.h"
#include "platform/Windows1252.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <optional>
#include <utility>

namespace juntamesa {

namespace {

// Applied both when a file is read from disk and when bytes are handed in directly.
constexpr qsizetype kMaxPacketBytes = 16 * 1024 * 1024;
// Far above any real table, low enough to keep the reader's work and memory bounded.
constexpr qsizetype kMaxAttributes = 1024;
// Counts rows times columns, NULLs included: with 100 columns it allows 41943 rows.
constexpr qsizetype kMaxCells = 4 * 1024 * 1024;

// The forms written, and the first ones tried on reading. Milliseconds follow the seconds with no
// separator, so 14:05:09 and 7 ms is 14:05:09007.
const QString kDateFormat = QStringLiteral("yyyyMMdd");
const QString kTimeFormat = QStringLiteral("HH:mm:sszzz");
const QString kDateTimeFormat = QStringLiteral("yyyyMMdd'T'HH:mm:sszzz");

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

[[noreturn]] void throwInvalid(const QString &source, const QString &reason)
{
    throwInvalidPacketFile(source, reason);
}

// The binary form's text has one byte a letter: a code page of more (UTF-16, UTF-32, Shift_JIS)
// would read its bytes in pairs or fours as letters of another script.
bool isSingleByte(const CodePage &codePage)
{
    QByteArray everyByte(256, '\0');
    for (int i = 0; i < 256; ++i)
        everyByte[i] = char(i);
    // A code page of one byte a letter gives 256 characters for the 256 byte values; UTF-16 gives
    // about half as many.
    return codePage.decode(everyByte).size() == everyByte.size();
}

// An empty name is the default, Windows-1252 or JUNTAMESA_CODE_PAGE.
CodePage binaryCodePage(const QString &name)
{
    CodePage codePage(name.isEmpty() ? defaultCodePage() : name);
    // Validity comes first, because the next test has to decode with this code page.
    if (!codePage.isValid())
        throw DatabaseError(
            QStringLiteral("Página de código desconhecida: %1").arg(codePage.name()));
    if (!isSingleByte(codePage))
        throw DatabaseError(QStringLiteral("A página de código %1 não tem um byte por letra, como "
                                           "o texto do arquivo binário; use uma de 8 bits, como "
                                           "windows-1252 ou windows-1251.")
                                .arg(codePage.name()));
    return codePage;
}

QString tooLarge()
{
    return QStringLiteral("o arquivo tem mais de %1 bytes, acima do limite de 16 MiB")
        .arg(kMaxPacketBytes);
}

QString kindName(FieldType type)
{
    // These names appear in the message for a cell that cannot be converted. Without a default
    // label, a compiler can warn when FieldType gains a kind that is not handled here.
    switch (type) {
    case FieldType::String:
    case FieldType::WideString:
        return QStringLiteral("texto");
    case FieldType::Integer:
        return QStringLiteral("inteiro");
    case FieldType::LargeInt:
        return QStringLiteral("inteiro longo");
    case FieldType::Float:
        return QStringLiteral("número");
    case FieldType::Boolean:
        return QStringLiteral("lógico");
    case FieldType::DateTime:
        return QStringLiteral("data e hora");
    case FieldType::Date:
        return QStringLiteral("data");
    case FieldType::Time:
        return QStringLiteral("hora");
    }
    return {};
}

// The encoding named by the XML declaration, in lower case; empty when there is none.
QString declaredEncoding(QByteArrayView bytes)
{
    // The declaration has to be the very first bytes, so the caller strips a byte order mark and
    // leading space beforehand.
    if (!bytes.startsWith("<?xml"))
        return {};
    // Only the first 256 bytes are searched. A declaration that does not close within them counts
    // as naming no encoding, and decodeXml then tries UTF-8.
    const QByteArrayView head = bytes.first(std::min<qsizetype>(bytes.size(), 256));
    const qsizetype end = head.indexOf("?>");
    if (end < 0)
        return {};
    static const QRegularExpression pattern(
        QStringLiteral(R"(\sencoding\s*=\s*["']([A-Za-z0-9._:-]+)["'])"));
    // The encoding is not known yet, so the head is viewed as Latin-1, which maps each byte to one
    // character and cannot fail. The lower-case result is what the name comparisons expect.
    const QRegularExpressionMatch match = pattern.match(QLatin1StringView(head.first(end)));
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

bool isWindows1252Name(const QString &name)
{
    // The name must already be in lower case. The Latin-1 and ASCII names belong here because
    // Windows-1252 agrees with both on their printable characters and differs from Latin-1 only in
    // 0x80 to 0x9F.
    static const QStringList names = {
        QStringLiteral("windows-1252"), QStringLiteral("cp1252"), QStringLiteral("iso-8859-1"),
        QStringLiteral("iso8859-1"),    QStringLiteral("latin1"), QStringLiteral("latin-1"),
        QStringLiteral("us-ascii"),     QStringLiteral("ascii"),
    };
    return names.contains(name);
}

// Text that is not valid UTF-8 is taken as the terminals' code page: other software writes it
// with no declaration, or with a UTF-8 one it does not honour.
QString decodeXml(QByteArrayView bytes, const QString &source)
{
    const QString encoding = declaredEncoding(bytes);
    if (isWindows1252Name(encoding))
        return fromWindows1252(bytes);
    if (!encoding.isEmpty() && encoding != u"utf-8" && encoding != u"utf8")
        throwInvalid(source, QStringLiteral("codificação não suportada: %1").arg(encoding));
    // Stateless makes a sequence cut off at the end of the bytes an error, instead of being held
    // back for a further call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // One bad sequence sends the whole document to Windows-1252, not just the bytes concerned. For
    // example, the byte 0xE7 followed by an ASCII letter is not UTF-8, but reads as ç there.
    return utf8.hasError() ? fromWindows1252(bytes) : text;
}

QByteArrayView withoutBomAndLeadingSpace(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    // An XML declaration is accepted only at the very start, so blank lines before it would make
    // the reader refuse the file. Line numbers in later messages therefore count from the first
    // line kept. The uchar cast keeps bytes from 0x80 up from becoming negative where char is
    // signed.
    qsizetype start = 0;
    while (start < bytes.size() && QChar::isSpace(uchar(bytes.at(start))))
        ++start;
    return bytes.sliced(start);
}

// QXmlStreamReader compares each attribute of an element with every one before it, so a single
// element with a vast number of them would take hours. This linear pass bounds that, and refuses
// a DTD before the reader parses one: its entities could expand without end.
class MarkupScan
{
public:
    MarkupScan(QStringView text, const QString &source) : m_text(text), m_source(source) { }

    void run()
    {
        while (m_pos < m_text.size()) {
            const QStringView rest = m_text.sliced(m_pos);
            // Comments and CDATA also begin with "<!", so they must be tested before the DTD case.
            // Skipping them whole keeps a '<' or '=' inside them from being read as a tag. Every
            // branch that returns moves forward by at least one character, so the loop ends.
            if (rest.front() != u'<')
                advance(1);
            else if (rest.startsWith(u"<!--"))
                skipPast(u"-->");
            else if (rest.startsWith(u"<![CDATA["))
                skipPast(u"]]>");
            else if (rest.startsWith(u"<?"))
                skipPast(u"?>");
            else if (rest.startsWith(u"<!"))
                fail(QStringLiteral("declarações DTD não são aceitas"));
            else
                scanTag();
        }
    }

private:
    void advance(qsizetype count)
    {
        // All movement goes through here, which keeps m_line in step with m_pos.
        m_line += m_text.sliced(m_pos, count).count(u'\n');
        m_pos += count;
    }

    void skipPast(QStringView end)
    {
        // With the position at 10 and "-->" found at 25, this advances 18, to 28. When the end
        // mark is missing, the scan runs to the end of the text and leaves the XML reader to
        // report it.
        const qsizetype at = m_text.indexOf(end, m_pos);
        advance(at < 0 ? m_text.size() - m_pos : at + end.size() - m_pos);
    }

    // Counts the '=' outside quotes up to the '>' that closes the tag.
    void scanTag()
    {
        qsizetype attributes = 0;
        // A null quote means the scan is outside an attribute value. Inside one, '=' and '>' are
        // plain text, so a="x=y>z" b='1' counts as two attributes.
        QChar quote;
        advance(1);
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            advance(1);
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'>') {
                // The count rises only on an '=' outside quotes: the 1024th attribute passes and
                // the 1025th fails.
                return;
            } else if (c == u'=' && ++attributes > kMaxAttributes) {
                fail(QStringLiteral("um elemento tem mais de %1 atributos").arg(kMaxAttributes));
            }
        }
    }

    [[noreturn]] void fail(const QString &reason) const
    {
        throwInvalid(m_source, QStringLiteral("%1, linha %2").arg(reason).arg(m_line));
    }

    QStringView m_text;
    // Held by reference, as m_text is a view: both must outlive the scan, as they do in
    // readDataPacketContents.
    const QString &m_source;
    qsizetype m_pos = 0;
    qsizetype m_line = 1;
};

QDate parseDate(const QString &text)
{
    // Accepts 20240315 and then 2024-03-15; text in neither form gives an invalid date.
    const QDate date = QDate::fromString(text, kDateFormat);
    return date.isValid() ? date : QDate::fromString(text, Qt::ISODate);
}

QTime parseTime(const QString &text)
{
    // Tried in order, so 14:05:09007, 14:05:09.007, 14:05:09 and 14:05 are all read. An invalid
    // time is returned when none fits.
    static const QStringList formats = {kTimeFormat, QStringLiteral("HH:mm:ss.zzz"),
                                        QStringLiteral("HH:mm:ss"), QStringLiteral("HH:mm")};
    for (const QString &format : formats) {
        const QTime time = QTime::fromString(text, format);
        if (time.isValid())
            return time;
    }
    return {};
}

// Local time, as the terminals write it; a value with no time part is midnight.
QDateTime parseDateTime(const QString &text)
{
    // The text before 'T' is the date and the text after it the time. 20240315 alone means
    // midnight, but 20240315T has an empty time and is invalid.
    const qsizetype split = text.indexOf(u'T');
    const QDate date = parseDate(split < 0 ? text : text.first(split));
    const QTime time = split < 0 ? QTime(0, 0) : parseTime(text.sliced(split + 1));
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

std::optional<bool> parseBoolean(QStringView text)
{
    // The words match in any letter case. Other text gives nothing, which the caller must tell
    // apart from false.
    if (sameName(text, u"true") || text == u"1")
        return true;
    if (sameName(text, u"false") || text == u"0")
        return false;
    return std::nullopt;
}

template<typename T>
std::optional<QVariant> validValue(const T &value, bool valid)
{
    // Qt's conversions return 0 or an invalid object on failure, so the flag decides whether the
    // value counts.
    return valid ? std::optional<QVariant>(QVariant::fromValue(value)) : std::nullopt;
}

// Nothing when the text is not a value of that kind.
std::optional<QVariant> parseCell(QStringView text, FieldType type)
{
    // Numbers, flags, dates and times ignore outer spaces, while text columns keep them and so use
    // the untrimmed view.
    const QString trimmed = text.trimmed().toString();
    bool ok = false;
    switch (type) {
    case FieldType::String:
    case FieldType::WideString:
        return QVariant(text.toString());
    case FieldType::Integer: {
        // Overflow clears ok as well: 3000000000 is refused for an Integer column but accepted for
        // a LargeInt one.
        const int number = trimmed.toInt(&ok);
        return validValue(number, ok);
    }
    case FieldType::LargeInt: {
        const qlonglong number = trimmed.toLongLong(&ok);
        return validValue(number, ok);
    }
    case FieldType::Float: {
        const double number = trimmed.toDouble(&ok);
        return validValue(number, ok);
    }
    case FieldType::Boolean: {
        const std::optional<bool> flag = parseBoolean(trimmed);
        return validValue(flag.value_or(false), flag.has_value());
    }
    case FieldType::DateTime: {
        const QDateTime moment = parseDateTime(trimmed);
        return validValue(moment, moment.isValid());
    }
    case FieldType::Date: {
        const QDate date = parseDate(trimmed);
        return validValue(date, date.isValid());
    }
    case FieldType::Time: {
        const QTime time = parseTime(trimmed);
        return validValue(time, time.isValid());
    }
    }
    return std::nullopt;
}

QString shortened(QStringView text)
{
    // Keeps a huge value from the file out of an error message; the ellipsis shows that text was
    // cut.
    constexpr qsizetype kShown = 40;
    return text.size() <= kShown ? text.toString() : text.first(kShown).toString() + u'…';
}

bool isTrue(QStringView text)
{
    // Only the word counts for these field flags; unlike in parseBoolean, 1 does not.
    return sameName(text.trimmed(), u"true");
}

// Walks the document once; every element it does not know is skipped whole.
class PacketParser
{
public:
    PacketParser(const QString &text, QString source) : m_xml(text), m_source(std::move(source)) { }

    // Call it once for each parser, since it moves the description and the rows out of the
    // members.
    DataPacketContents parse();

private:
    void readPacket();
    void readMetadata();
    void readParams();
    void readFields();
    void readField();
    void readRowData();
    void readRow();
    QVariant cellValue(const FieldDef &field, QStringView text) const;
    bool isAt(QStringView name) const { return sameName(m_xml.name(), name); }
    void failOnXmlError() const;
    [[noreturn]] void fail(const QString &reason) const;

    // The cursor all read methods share. Each one is entered on its element's start tag and leaves
    // the cursor on the matching end tag, so the caller's loop goes on with the next sibling.
    QXmlStreamReader m_xml;
    QString m_source;
    // Column i here is also entry i of m_description.fields and value i of each row.
    QList<FieldDef> m_fields;
    QHash<QString, int> m_columns; // case-folded name -> column
    // Set when a <FIELDS> element ends, even an empty one, so a packet with no columns is still
    // told apart from one with no definitions.
    bool m_haveFields = false;
    PacketDescription m_description;
    QList<LoggedRow> m_rows;
    QList<qint64> m_changeLog;
};

DataPacketContents PacketParser::parse()
{
    while (!m_xml.atEnd()) {
        // Passes over the declaration and comments to the root element; the loop falls through
        // only when there is none.
        if (m_xml.readNext() == QXmlStreamReader::StartElement) {
            readPacket();
            DataPacketContents contents {DataPacket(m_fields), std::move(m_description)};
            // The change log refers to rows by position, so it can be applied only when all of
            // them have been collected.
            const QList<QList<QVariant>> rows = visibleRows(std::move(m_rows), m_changeLog);
            contents.packet.reserve(rows.size());
            for (const QList<QVariant> &row : rows)
                contents.packet.appendRow(row);
            return contents;
        }
    }
    failOnXmlError();
    fail(QStringLiteral("o arquivo não contém nenhum elemento XML"));
}

void PacketParser::readPacket()
{
    if (!isAt(u"DATAPACKET")) {
        fail(QStringLiteral("o elemento raiz é <%1>, e não <DATAPACKET>")
                 .arg(shortened(m_xml.qualifiedName())));
    }
    while (m_xml.readNextStartElement()) {
        if (isAt(u"METADATA"))
            readMetadata();
        else if (isAt(u"ROWDATA"))
            readRowData();
        else
            m_xml.skipCurrentElement();
    }
    // readNextStartElement returns false both at the parent's end and on an error, so the two are
    // told apart here. This comes before the fields check so that a truncated file is reported as
    // truncated, not as lacking definitions.
    failOnXmlError();
    if (!m_haveFields)
        fail(QStringLiteral("faltam as definições de campos (<FIELDS>)"));
}

void PacketParser::readMetadata()
{
    while (m_xml.readNextStartElement()) {
        if (isAt(u"FIELDS"))
            readFields();
        else if (isAt(u"PARAMS"))
            readParams();
        else
            m_xml.skipCurrentElement();
    }
}

// The packet's properties; CHANGE_LOG is applied to the rows, not kept.
void PacketParser::readParams()
{
    const QXmlStreamAttributes attributes = m_xml.attributes();
    for (const QXmlStreamAttribute &attribute : attributes) {
        const QString name = attribute.qualifiedName().toString();
        if (!sameName(name, u"CHANGE_LOG")) {
            m_description.properties.append({name, attribute.value().toString()});
            continue;
        }
        // A later CHANGE_LOG replaces an earlier one. The text "3 1 8" becomes the numbers 3, 1
        // and 8: row 3, original row 1, state 8. A piece that is not a number becomes 0, which
        // keeps the triples aligned.
        m_changeLog.clear();
        for (const QStringView number : attribute.value().split(u' ', Qt::SkipEmptyParts))
            m_changeLog.append(number.toLongLong());
    }
    m_xml.skipCurrentElement();
}

void PacketParser::readFields()
{
    // Rows already read would not match a second set of columns, so it is refused.
    if (m_haveFields)
        fail(QStringLiteral("há mais de um <FIELDS>"));
    while (m_xml.readNextStartElement()) {
        if (isAt(u"FIELD"))
            readField();
        else
            m_xml.skipCurrentElement();
    }
    m_haveFields = true;
}

void PacketParser::readField()
{
    QString name;
    FieldDescription description;
    // The type of a column whose fieldtype is absent.
    description.typeName = QStringLiteral("string");
    const QXmlStreamAttributes attributes = m_xml.attributes();
    // Unknown attributes are ignored. A width or number of decimals that is negative or not a
    // number becomes 0, which for a width means none declared.
    for (const QXmlStreamAttribute &attribute : attributes) {
        const QStringView attributeName = attribute.qualifiedName();
        const QStringView value = attribute.value();
        if (sameName(attributeName, u"attrname"))
            name = value.toString();
        else if (sameName(attributeName, u"fieldtype"))
            description.typeName = value.toString();
        else if (sameName(attributeName, u"width"))
            description.width = std::max(0, value.trimmed().toInt());
        else if (sameName(attributeName, u"decimals"))
            description.decimals = std::max(0, value.trimmed().toInt());
        else if (sameName(attributeName, u"subtype"))
            description.subtype = value.toString();
        else if (sameName(attributeName, u"required"))
            description.required = isTrue(value);
        else if (sameName(attributeName, u"readonly"))
            description.readOnly = isTrue(value);
        else if (sameName(attributeName, u"hidden"))
            description.hidden = isTrue(value);
    }
    if (name.isEmpty())
        fail(QStringLiteral("um <FIELD> não tem attrname"));
    // Folding the name makes Nome and NOME the same column, as lookups by name treat them.
    const QString key = name.toCaseFolded();
    if (m_columns.contains(key))
        fail(QStringLiteral("o campo %1 está definido mais de uma vez").arg(shortened(name)));
    // The size before the append is the new column's index, so the insertion must come first.
    // Likewise, fieldDefOf needs the description before it is moved into the list.
    m_columns.insert(key, int(m_fields.size()));
    m_fields.append(fieldDefOf(name, description));
    m_description.fields.append(std::move(description));
    m_xml.skipCurrentElement();
}

void PacketParser::readRowData()
{
    // Cells are converted to their column's type as they are read, so the definitions must come
    // earlier in the file.
    if (!m_haveFields)
        fail(QStringLiteral("faltam as definições de campos (<FIELDS>) antes de <ROWDATA>"));
    while (m_xml.readNextStartElement()) {
        if (isAt(u"ROW"))
            readRow();
        else
            m_xml.skipCurrentElement();
    }
}

// RowState gives the row's place in the change log; other attributes that name no column are
// left out.
void PacketParser::readRow()
{
    // Missing attributes cost no bytes but a NULL each, so the file size alone does not bound it.
    if ((m_rows.size() + 1) * qsizetype(m_fields.size()) > kMaxCells)
        fail(QStringLiteral("o pacote passa do limite de %1 valores (linhas × colunas)")
                 .arg(kMaxCells));
    LoggedRow row;
    // Each value starts as a null QVariant, so a column with no attribute in this row stays NULL.
    row.values.resize(m_fields.size());
    const QXmlStreamAttributes attributes = m_xml.attributes();
    for (const QXmlStreamAttribute &attribute : attributes) {
        const QString name = attribute.qualifiedName().toString();
        // Columns are looked up first, so a column that is itself called RowState receives the
        // value, and the row's state stays 0.
        const int column = m_columns.value(name.toCaseFolded(), -1);
        if (column >= 0)
            row.values[column] = cellValue(m_fields.at(column), attribute.value());
        else if (sameName(name, u"RowState"))
            row.state = attribute.value().trimmed().toInt();
    }
    // Deleted and superseded rows are kept for now, because the change log counts rows in file
    // order.
    m_rows.append(std::move(row));
    m_xml.skipCurrentElement();
}

// An empty value of a column that is not text is NULL, as a blank edit leaves it.
QVariant PacketParser::cellValue(const FieldDef &field, QStringView text) const
{
    // An empty text value stays an empty string here, distinct from the NULL of a missing
    // attribute.
    const bool isText = field.type == FieldType::String || field.type == FieldType::WideString;
    if (!isText && text.trimmed().isEmpty())
        return {};
    std::optional<QVariant> value = parseCell(text, field.type);
    // No value means the text could not be converted, which stops the whole read; a blank cell has
    // already returned NULL above.
    if (!value) {
        fail(QStringLiteral("valor \"%1\" inválido para o campo %2 (%3)")
                 .arg(shortened(text), field.name, kindName(field.type)));
    }
    return std::move(*value);
}

void PacketParser::failOnXmlError() const
{
    if (!m_xml.hasError())
        return;
    // A premature end gets its own message, since it points to an incomplete file and not to bad
    // markup.
    if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
        fail(QStringLiteral("o arquivo termina antes do fim do documento (truncado?)"));
    fail(QStringLiteral("o conteúdo não é XML válido (%1)").arg(m_xml.errorString()));
}

void PacketParser::fail(const QString &reason) const
{
    // The line is the reader's current one, so for a bad cell it is where the reader stands after
    // the row's start tag.
    throwInvalid(m_source, QStringLiteral("%1, linha %2").arg(reason).arg(m_xml.lineNumber()));
}

[[noreturn]] void throwUnwritable(const QString &reason)
{
    throw DatabaseError(
        QStringLiteral("Não foi possível gravar o pacote de dados: %1").arg(reason));
}

bool isXmlName(QStringView name)
{
    // A name such as 2nd is refused for its first character, while _2nd passes. A colon is refused
    // too, since XML would take the part before it as a namespace prefix.
    if (name.isEmpty() || !(name.front().isLetter() || name.front() == u'_'))
        return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) {
        return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.';
    });
}

// Each column becomes an attribute of every row, so names must be XML names, distinct as
// the reader matches them.
void checkColumnNames(const QList<FieldDef> &fields)
{
    QSet<QString> seen;
    for (const FieldDef &field : fields) {
        if (!isXmlName(field.name))
            throwUnwritable(
                QStringLiteral("o nome de campo \"%1\" não serve em XML").arg(field.name));
        const QString key = field.name.toCaseFolded();
        if (seen.contains(key))
            throwUnwritable(QStringLiteral("o campo %1 aparece mais de uma vez").arg(field.name));
        seen.insert(key);
    }
}

QString cellText(const QVariant &value, FieldType type)
{
    // The reverse of parseCell. It expects a value that is not null and is already of the column's
    // kind, which writeRow ensures.
    switch (type) {
    case FieldType::String:
    case FieldType::WideString:
        return value.toString();
    case FieldType::Integer:
    case FieldType::LargeInt:
        return QString::number(value.toLongLong());
    case FieldType::Float:
        // Writes the fewest digits that read back as the same double, so 0.1 stays 0.1.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case FieldType::DateTime:
        // The text carries no time zone and is read back as local time, so a value held in UTC
        // must be converted first: 12:00 UTC is written as 09:00 where local time is three hours
        // behind.
        return value.toDateTime().toLocalTime().toString(kDateTimeFormat);
    case FieldType::Date:
        return value.toDate().toString(kDateFormat);
    case FieldType::Time:
        return value.toTime().toString(kTimeFormat);
    }
    return {};
}

void writeField(QXmlStreamWriter &xml, const FieldDef &field, const FieldDescription &description)
{
    const auto flag = [&](const QString &name, bool set) {
        if (set)
            xml.writeAttribute(name, QStringLiteral("true"));
    };
    // The attributes that follow attach to this element, so they must be written before any other
    // element or text.
    xml.writeEmptyElement(QStringLiteral("FIELD"));
    xml.writeAttribute(QStringLiteral("attrname"), field.name);
    xml.writeAttribute(QStringLiteral("fieldtype"), description.typeName);
    flag(QStringLiteral("required"), description.required);
    flag(QStringLiteral("readonly"), description.readOnly);
    flag(QStringLiteral("hidden"), description.hidden);
    if (!description.subtype.isEmpty())
        xml.writeAttribute(QStringLiteral("SUBTYPE"), description.subtype);
    if (description.decimals > 0)
        xml.writeAttribute(QStringLiteral("DECIMALS"), QString::number(description.decimals));
    if (description.width > 0)
        xml.writeAttribute(QStringLiteral("WIDTH"), QString::number(description.width));
}

void writeParams(QXmlStreamWriter &xml, const QList<PacketProperty> &properties)
{
    // Written even when there are no properties. The reader keeps CHANGE_LOG out of the
    // properties, so a packet it has read is written as plain visible rows with no log.
    xml.writeEmptyElement(QStringLiteral("PARAMS"));
    for (const PacketProperty &property : properties) {
        if (!isXmlName(property.name))
            throwUnwritable(
                QStringLiteral("o nome de propriedade \"%1\" não serve em XML").arg(property.name));
        xml.writeAttribute(property.name, property.value);
        // Testing after each attribute lets the message name the property that caused the error.
        if (xml.hasError())
            throwUnwritable(QStringLiteral("a propriedade %1 tem um caractere que o XML não aceita")
                                .arg(property.name));
    }
}

void writeRow(QXmlStreamWriter &xml, const QList<FieldDef> &fields, const QList<QVariant> &row)
{
    xml.writeEmptyElement(QStringLiteral("ROW"));
    for (int i = 0; i < fields.size(); ++i) {
        // The value is brought to the column's kind first, so one that cannot be converted is left
        // out like a NULL. The reader turns a missing attribute back into NULL.
        const QVariant value = toFieldValue(row.at(i), fields.at(i).type);
        if (value.isNull())
            continue;
        xml.writeAttribute(fields.at(i).name, cellText(value, fields.at(i).type));
        // The writer refuses control characters and broken surrogates, which XML cannot hold.
        if (xml.hasError())
            throwUnwritable(QStringLiteral("o campo %1 tem um caractere que o XML não aceita")
                                .arg(fields.at(i).name));
    }
}

} // namespace

DataPacketContents readDataPacketContents(QByteArrayView bytes, const QString &sourceName,
                                          const QString &codePage)
{
    // Repeated here for callers that pass bytes without going through a file.
    if (bytes.size() > kMaxPacketBytes)
        throwInvalid(sourceName, tooLarge());
    // Tested on the untouched bytes, before any leading space or byte order mark is stripped. The
    // code page matters only for this form, as XML text goes through decodeXml.
    if (isBinaryDataPacket(bytes))
        return readBinaryDataPacket(bytes, sourceName, binaryCodePage(codePage));
    const QByteArrayView content = withoutBomAndLeadingSpace(bytes);
    if (content.isEmpty())
        throwInvalid(sourceName, QStringLiteral("o arquivo está vazio"));
    const QString text = decodeXml(content, sourceName);
    // Must run before the parser, whose reader would otherwise meet the oversized elements and
    // DTDs that this refuses.
    MarkupScan(text, sourceName).run();
    return PacketParser(text, sourceName).parse();
}

DataPacket readDataPacket(QByteArrayView bytes, const QString &sourceName)
{
    return readDataPacketContents(bytes, sourceName).packet;
}

DataPacketContents readDataPacketContentsFile(const QString &path, const QString &codePage)
{
    // The limit is passed along so that the file read is bounded too. The path then serves as the
    // source name in later messages.
    const RegularFileRead file = readRegularFile(path, kMaxPacketBytes);
    if (file.outcome == RegularFileRead::Outcome::Missing)
        throw DatabaseError(QStringLiteral("Arquivo de dados não encontrado: %1").arg(path));
    if (file.outcome == RegularFileRead::Outcome::Refused) {
        throw DatabaseError(QStringLiteral("Não foi possível abrir o arquivo de dados %1: %2")
                                .arg(path, file.reason));
    }
    return readDataPacketContents(file.bytes, path, codePage);
}

DataPacket readDataPacketFile(const QString &path)
{
    return readDataPacketContentsFile(path).packet;
}

QByteArray writeDataPacket(const DataPacket &packet)
{
    return writeDataPacket(packet, describePacket(packet));
}

QByteArray writeDataPacket(const DataPacket &packet, const PacketDescription &description)
{
    // Done before any output, since a bad or repeated name would spoil each row.
    checkColumnNames(packet.fields());
    // A description is used only if it has one entry for each column, because the loop below
    // indexes both by the same number. Otherwise the columns are described from the packet, while
    // the properties still come from the caller's description.
    const PacketDescription &described
        = description.fields.size() == packet.columnCount() ? description : describePacket(packet);
    const QString newline = QStringLiteral("\n");
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    // The line breaks put each field and row on its own line, so a line number in a read error
    // leads to a single row.
    xml.writeCharacters(newline);
    xml.writeStartElement(QStringLiteral("DATAPACKET"));
    xml.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    xml.writeStartElement(QStringLiteral("METADATA"));
    xml.writeStartElement(QStringLiteral("FIELDS"));
    xml.writeCharacters(newline);
    for (int i = 0; i < packet.columnCount(); ++i) {
        writeField(xml, packet.fields().at(i), described.fields.at(i));
        xml.writeCharacters(newline);
    }
    xml.writeEndElement();
    writeParams(xml, description.properties);
    xml.writeEndElement();
    // Rows come after the metadata, because readRowData refuses them until the fields are known.
    xml.writeStartElement(QStringLiteral("ROWDATA"));
    xml.writeCharacters(newline);
    for (int row = 0; row < packet.rowCount(); ++row) {
        writeRow(xml, packet.fields(), packet.row(row));
        xml.writeCharacters(newline);
    }
    // Also closes ROWDATA and DATAPACKET, which are still open.
    xml.writeEndDocument();
    return bytes;
}

void writeDataPacketFile(const DataPacket &packet, const QString &path)
{
    // The bytes are built before the file is opened, so a packet that cannot be written throws
    // without touching the disk.
    const QByteArray bytes = writeDataPacket(packet);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, which runs only
    // after a complete write. A failure before that leaves an existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw DatabaseError(QStringLiteral("Não foi possível gravar o arquivo de dados %1: %2")
                                .arg(path, file.errorString()));
    }
}

} // namespace juntamesa
