#include "platform/DataPacketFile.h"
#include "platform/DatabaseError.h"

#include <cstddef>
#include <cstdint>

// Any bytes either read as a packet or raise DatabaseError: no crash, no hang, no other error.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        juntamesa::readDataPacket(QByteArrayView(data, qsizetype(size)),
                                  QStringLiteral("PARAMETROSVEK.CDS"));
    } catch (const juntamesa::DatabaseError &) {
    }
    return 0;
}
