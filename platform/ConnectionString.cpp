/*
 * Splits connection strings into ordered key and value entries and writes them back, either in the
 * form it reads or in ODBC's. Parsing drives a scanner that takes a key and then a value until the
 * text runs out; malformed text throws and yields no entries. Quotes are undone on reading while
 * braces stay part of the value, so both writers test for a value already braced before adding
 * quoting of their own.
 */
#include "platform/ConnectionString.h"

#include <algorithm>
#include <stdexcept>

namespace juntamesa {

namespace {

// A cursor over a view, so the text must outlive the scanner. Each call starts where the last one
// stopped, and key() must come before value() for each entry.
class Scanner
{
public:
    explicit Scanner(QStringView text) : m_text(text) { }

    bool atEnd() const { return m_pos >= m_text.size(); }

    void skipSpaces()
    {
        while (!atEnd() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }

    QString key()
    {
        // The key ends at the first '=', so a=b=c gives the key a and the value b=c. Meeting ';'
        // or the end first is an error, which also refuses the empty entry in a=1;;b=2.
        const qsizetype start = m_pos;
        while (!atEnd() && m_text.at(m_pos) != u'=' && m_text.at(m_pos) != u';')
            ++m_pos;
        QString name = m_text.mid(start, m_pos - start).trimmed().toString();
        if (atEnd() || m_text.at(m_pos) != u'=')
            throw std::invalid_argument("connection string entry without '='");
        ++m_pos;
        if (name.isEmpty())
            throw std::invalid_argument("connection string entry without a key");
        return name;
    }

    QString value()
    {
        skipSpaces();
        if (atEnd())
            return {};
        const QChar first = m_text.at(m_pos);
        QString result;
        if (first == u'"' || first == u'\'')
            result = quoted(first, first);
        else if (first == u'{')
            result = quoted(u'{', u'}');
        else
            result = plain();
        skipSpaces();
        // plain() stops only at ';' or the end, so other text found here follows a closing quote
        // or brace, as in "x"y. Taking the ';' lets the next key start after it; a final ';' adds
        // no entry.
        if (!atEnd()) {
            if (m_text.at(m_pos) != u';')
                throw std::invalid_argument("text after a quoted connection string value");
            ++m_pos;
        }
        return result;
    }

private:
    QString plain()
    {
        const qsizetype start = m_pos;
        while (!atEnd() && m_text.at(m_pos) != u';')
            ++m_pos;
        return m_text.mid(start, m_pos - start).trimmed().toString();
    }

    // The closing character doubled stands for itself, as ODBC and OLE DB both write it. A
    // braced value keeps its braces.
    QString quoted(QChar open, QChar close)
    {
        QString result;
        result.reserve(m_text.size() - m_pos);
        if (open == u'{')
            result.append(open);
        ++m_pos;
        for (;;) {
            if (atEnd())
                throw std::invalid_argument("unterminated quoted connection string value");
            const QChar c = m_text.at(m_pos++);
            if (c != close) {
                result.append(c);
                continue;
            }
            // With quotes, "x""y" gives x"y; with braces, {x}}y} keeps both inner braces.
            if (!atEnd() && m_text.at(m_pos) == close) {
                // A braced value stays as written, so that it goes to ODBC unchanged.
                result.append(c);
                if (open == u'{')
                    result.append(c);
                ++m_pos;
                continue;
            }
            break;
        }
        if (close == u'}')
            result.append(close);
        return result;
    }

    QStringView m_text;
    qsizetype m_pos = 0;
};

// One braced value as ODBC writes it: "{", then "}}" for each "}" inside, then a last "}".
bool isWholeBraced(const QString &value)
{
    if (value.size() < 2 || !value.startsWith(u'{') || !value.endsWith(u'}'))
        return false;
    for (qsizetype i = 1; i < value.size() - 1; ++i) {
        if (value.at(i) != u'}')
            continue;
        // A lone '}' would close the value early, so {a}b} fails. In {a}} the inner '}' could pair
        // only with the last one, which has to stay the closing brace, so that fails too.
        if (i + 1 >= value.size() - 1 || value.at(i + 1) != u'}')
            return false;
        ++i;
    }
    return true;
}

bool needsQuotes(const QString &value)
{
    // Written bare, these values would read back differently: ';' ends a value, a leading quote or
    // brace starts quoting, and outer spaces are trimmed.
    return value.contains(u';') || value.startsWith(u'"') || value.startsWith(u'\'')
        || value.startsWith(u'{') || value != value.trimmed();
}

// The characters ODBC reserves: a key holds none of them, and a value holding one is braced.
bool hasOdbcSpecial(const QString &text)
{
    static const QString special = QStringLiteral("[]{}(),;?*=!@");
    return std::any_of(text.begin(), text.end(), [](QChar c) { return special.contains(c); });
}

QString odbcValue(const QString &value)
{
    if (isWholeBraced(value))
        return value;
    if (!hasOdbcSpecial(value) && value == value.trimmed())
        return value;
    // For example, a}b becomes {a}}b}.
    return u'{' + QString(value).replace(u'}', QStringLiteral("}}")) + u'}';
}

} // namespace

ConnectionString ConnectionString::parse(QStringView text)
{
    ConnectionString result;
    Scanner scanner(text);
    for (;;) {
        scanner.skipSpaces();
        if (scanner.atEnd())
            break;
        Entry entry;
        entry.key = scanner.key();
        entry.value = scanner.value();
        result.m_entries.append(std::move(entry));
    }
    return result;
}

std::optional<QString> ConnectionString::value(QStringView key) const
{
    // Parsing keeps repeated keys; the first one wins here.
    for (const Entry &entry : m_entries) {
        if (entry.key.compare(key, Qt::CaseInsensitive) == 0)
            return entry.value;
    }
    return std::nullopt;
}

QString ConnectionString::valueOr(QStringView key, const QString &fallback) const
{
    return value(key).value_or(fallback);
}

QString ConnectionString::toString(const QStringList &leaveOut) const
{
    QStringList parts;
    for (const Entry &entry : m_entries) {
        if (leaveOut.contains(entry.key, Qt::CaseInsensitive))
            continue;
        QString value = entry.value;
        if (!isWholeBraced(value) && needsQuotes(value))
            value = u'"' + QString(value).replace(u'"', QStringLiteral("\"\"")) + u'"';
        parts.append(entry.key + u'=' + value);
    }
    return parts.join(u';');
}

QString ConnectionString::toOdbcString(const QStringList &leaveOut) const
{
    QStringList parts;
    QStringList keys;
    for (const Entry &entry : m_entries) {
        if (leaveOut.contains(entry.key, Qt::CaseInsensitive))
            continue;
        // Left-out keys have been skipped by now, so they may be repeated or hold reserved
        // characters.
        if (hasOdbcSpecial(entry.key) || keys.contains(entry.key, Qt::CaseInsensitive))
            throw std::invalid_argument(entry.key.toStdString());
        keys.append(entry.key);
        parts.append(entry.key + u'=' + odbcValue(entry.value));
    }
    return parts.join(u';');
}

} // namespace juntamesa
