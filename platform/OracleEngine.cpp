#include "platform/OracleEngine.h"

namespace juntamesa {

const OracleEngine &OracleEngine::instance()
{
    static const OracleEngine engine;
    return engine;
}

} // namespace juntamesa
