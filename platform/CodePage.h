#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

namespace juntamesa {

// The single-byte code page of the text in a binary data-packet file, which names none:
// Windows-1252, the terminals' own, unless JUNTAMESA_CODE_PAGE names another ("windows-1251").
QString defaultCodePage();

// Decodes text of one code page: Windows-1252 by our own table, any other by Qt's converters.
class CodePage
{
public:
    explicit CodePage(const QString &name);

    bool isValid() const { return m_windows1252 || m_decoder.isValid(); }
    const QString &name() const { return m_name; }
    QString decode(QByteArrayView bytes) const;

private:
    QString m_name;
    bool m_windows1252 = false;
    mutable QStringDecoder m_decoder;
};

} // namespace juntamesa
