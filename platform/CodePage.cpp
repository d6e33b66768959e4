/*
 * Decodes bytes with either the built-in Windows-1252 table or a Qt converter chosen once by name
 * in the constructor.
 */
#include "platform/CodePage.h"

#include "platform/Windows1252.h"

#include <QStringList>
#include <cstdlib>

namespace juntamesa {

namespace {

bool isWindows1252(const QString &name)
{
    static const QStringList names
        = {QStringLiteral("windows-1252"), QStringLiteral("cp1252"), QStringLiteral("1252")};
    return names.contains(name.trimmed(), Qt::CaseInsensitive);
}

} // namespace

QString defaultCodePage()
{
    const QString named = qEnvironmentVariable("JUNTAMESA_CODE_PAGE").trimmed();
    return named.isEmpty() ? QStringLiteral("windows-1252") : named;
}

// The flag is set before the decoder, whose initializer reads it; this relies on the members'
// declaration order.
CodePage::CodePage(const QString &name)
    : m_name(name)
    , m_windows1252(isWindows1252(name))
    , m_decoder(m_windows1252 ? QStringDecoder()
                              : QStringDecoder(name.trimmed().toLatin1().constData()))
{
}

QString CodePage::decode(QByteArrayView bytes) const
{
    if (m_windows1252)
        return fromWindows1252(bytes);
    // Drops anything left from an earlier call, so calls are independent.
    m_decoder.resetState();
    return m_decoder.decode(bytes);
}

} // namespace juntamesa
