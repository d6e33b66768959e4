#include "platform/SqlServerEngine.h"

namespace juntamesa {

const SqlServerEngine &SqlServerEngine::instance()
{
    static const SqlServerEngine engine;
    return engine;
}

QStringList SqlServerEngine::waitLimitStatements(int seconds) const
{
    return {QStringLiteral("SET LOCK_TIMEOUT %1").arg(seconds * 1000)};
}

} // namespace juntamesa
