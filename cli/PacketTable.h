#pragma once

#include "platform/DataPacket.h"

namespace juntamesa::cli {

// A data packet as aligned columns, for people; control characters are shown as "\xHH" and a
// backslash as "\\".
QString packetTable(const DataPacket &packet);

} // namespace juntamesa::cli
