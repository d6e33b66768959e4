#include "platform/OracleEngine.h"

namespace juntamesa {

const OracleEngine &OracleEngine::instance()
{
    // Never destroyed: hosts close their connections from exit handlers that may run after this
    // file's statics are gone.
    static const auto *const engine = new OracleEngine;
    return *engine;
}

} // namespace juntamesa
