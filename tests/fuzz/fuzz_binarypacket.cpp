#include "platform/DataPacketFile.h"
#include "platform/DatabaseError.h"

#include <cstddef>
#include <cstdint>

// Any bytes read as a packet, whose XML form then prints, or raise DatabaseError: no crash, no
// hang, no other error. The corpus holds binary files, so mutations mostly keep the binary form.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        const juntamesa::DataPacketContents contents = juntamesa::readDataPacketContents(
            QByteArrayView(data, qsizetype(size)), QStringLiteral("PARAMETROSVEK.CDS"));
        juntamesa::writeDataPacket(contents.packet, contents.description);
    } catch (const juntamesa::DatabaseError &) {
    }
    return 0;
}
