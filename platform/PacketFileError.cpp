/*
 * Turns the reason a data-packet file cannot be read into a DatabaseError of Fault::Other.
 */
#include "platform/PacketFileError.h"

#include "platform/DatabaseError.h"

namespace juntamesa {

void throwInvalidPacketFile(const QString &source, const QString &reason)
{
    const QString where = source.isEmpty() ? QString() : source + QStringLiteral(": ");
    throw DatabaseError(QStringLiteral("Arquivo de dados inválido: %1%2").arg(where, reason));
}

} // namespace juntamesa
