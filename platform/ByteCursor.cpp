/*
 * Moves a position through a byte view, checking each advance against the bytes left. The number
 * readers go through take(), so reads are bounded in that one place. Failures leave through
 * fail(), which throws with the current position.
 */
#include "platform/ByteCursor.h"

#include "platform/PacketFileError.h"

#include <QtEndian>

namespace juntamesa {

void ByteCursor::seek(qsizetype position)
{
    // The end itself is a valid position, with nothing left to take.
    if (position < 0 || position > m_bytes.size())
        fail(QStringLiteral("uma posição (%1) fora do arquivo").arg(position));
    m_position = position;
}

QByteArrayView ByteCursor::take(qint64 count)
{
    // Tested before the position moves, so the error names the byte where the failed read began.
    if (count < 0 || count > remaining())
        fail(QStringLiteral("o arquivo termina antes do fim dos dados (truncado?)"));
    const QByteArrayView run = m_bytes.sliced(m_position, qsizetype(count));
    m_position += qsizetype(count);
    return run;
}

quint16 ByteCursor::u16()
{
    return qFromLittleEndian<quint16>(take(2).data());
}

quint32 ByteCursor::u32()
{
    return qFromLittleEndian<quint32>(take(4).data());
}

quint64 ByteCursor::unsignedOfSize(int size)
{
    switch (size) {
    case 1:
        return u8();
    case 2:
        return u16();
    case 4:
        return u32();
    case 8:
        return qFromLittleEndian<quint64>(take(8).data());
    default:
        fail(QStringLiteral("um número de %1 bytes").arg(size));
    }
}

qint64 ByteCursor::signedOfSize(int size)
{
    // A size other than 1, 2, 4 or 8 throws here, before it can put the shift below out of range.
    const quint64 value = unsignedOfSize(size);
    const int unused = 64 - 8 * size;
    // Moves the sign bit to the top and back, filling the upper bytes with it.
    return unused == 0 ? qint64(value) : qint64(value << unused) >> unused;
}

void ByteCursor::fail(const QString &reason) const
{
    throwInvalidPacketFile(m_source, QStringLiteral("%1, byte %2").arg(reason).arg(m_position));
}

} // namespace juntamesa
