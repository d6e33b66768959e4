#pragma once

#include <QByteArrayView>
#include <QString>

namespace juntamesa {

// Single-byte text of the terminals' Windows code page. Qt's converters know only Latin-1,
// which differs from it in 0x80..0x9F.
QString fromWindows1252(QByteArrayView bytes);

// Characters the code page cannot hold become '?'.
QByteArray toWindows1252(QStringView text);

} // namespace juntamesa
