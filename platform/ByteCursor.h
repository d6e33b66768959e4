#pragma once

#include <QByteArrayView>
#include <QString>

namespace juntamesa {

// Reads little-endian numbers and byte runs from a file held in memory, never past its end: a
// read that would go past it throws the file's DatabaseError, as does fail().
class ByteCursor
{
public:
    ByteCursor(QByteArrayView bytes, const QString &source) : m_bytes(bytes), m_source(source) { }

    qsizetype position() const { return m_position; }
    qsizetype remaining() const { return m_bytes.size() - m_position; }
    void seek(qsizetype position);

    QByteArrayView take(qint64 count);
    quint8 u8() { return quint8(take(1).front()); }
    quint16 u16();
    quint32 u32();
    // An unsigned number of 1, 2, 4 or 8 bytes; any other size is a damaged file.
    quint64 unsignedOfSize(int size);
    qint64 signedOfSize(int size);

    // The reason, then the byte where reading stopped.
    [[noreturn]] void fail(const QString &reason) const;

private:
    QByteArrayView m_bytes;
    const QString &m_source;
    qsizetype m_position = 0;
};

} // namespace juntamesa
