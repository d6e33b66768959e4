#include "platform/SqlServerEngine.h"

namespace juntamesa {

const SqlServerEngine &SqlServerEngine::instance()
{
    // Never destroyed: hosts close their connections from exit handlers that may run after this
    // file's statics are gone.
    static const auto *const engine = new SqlServerEngine;
    return *engine;
}

QStringList SqlServerEngine::waitLimitStatements(int seconds) const
{
    return {QStringLiteral("SET LOCK_TIMEOUT %1").arg(seconds * 1000)};
}

} // namespace juntamesa
