#pragma once

#include "platform/DataPacket.h"

#include <QString>
#include <variant>

namespace juntamesa {

// What every data-service call returns: empty (a write succeeded), a data packet (a read
// succeeded) or the error text of any failure.
using ResultVariant = std::variant<std::monostate, DataPacket, QString>;

inline bool isEmptyResult(const ResultVariant &result)
{
    return std::holds_alternative<std::monostate>(result);
}
inline bool isErrorText(const ResultVariant &result)
{
    return std::holds_alternative<QString>(result);
}
inline bool isDataPacket(const ResultVariant &result)
{
    return std::holds_alternative<DataPacket>(result);
}

} // namespace juntamesa
