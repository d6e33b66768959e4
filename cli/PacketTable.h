#pragma once

#include "platform/DataPacket.h"

namespace juntamesa::cli {

// A data packet as aligned columns, for people.
QString packetTable(const DataPacket &packet);

} // namespace juntamesa::cli
