/*
 * Both functions look up the engine object of a dialect and pass the question on to it.
 */
#include "platform/Dialect.h"

#include "platform/DatabaseEngine.h"

namespace juntamesa {

ChangeSignal changeSignalOf(Dialect dialect)
{
    return DatabaseEngine::of(dialect).changeSignal();
}

const QString &DialectTexts::forDialect(Dialect dialect) const
{
    return DatabaseEngine::of(dialect).textOf(*this);
}

} // namespace juntamesa
