/*
 * Stops an operation by throwing EAbort, which carries a fixed text.
 */
#include "shared/messages/Abort.h"

namespace juntamesa {

const char *EAbort::what() const noexcept
{
    return "Operação abortada.";
}

void Abort()
{
    throw EAbort();
}

} // namespace juntamesa
