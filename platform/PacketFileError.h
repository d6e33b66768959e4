#pragma once

#include <QString>

namespace juntamesa {

// The one error of a data-packet file that cannot be read: "Arquivo de dados inválido:"
// followed by the file's name, when known, and the reason.
[[noreturn]] void throwInvalidPacketFile(const QString &source, const QString &reason);

} // namespace juntamesa
