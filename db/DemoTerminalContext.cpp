/*
 * Passes fixed texts to writeTerminalContext(); the codes are strings, so leading zeros such as
 * those in 0042 are kept.
 */
#include "db/DemoTerminalContext.h"

#include "shared/terminal/TerminalContext.h"

namespace juntamesa {

void writeDemoTerminalContext(const QString &path)
{
    writeTerminalContext({QStringLiteral("1"), QStringLiteral("0042"),
                          QStringLiteral("João Conceição"), QStringLiteral("0001"),
                          QStringLiteral("01"), QStringLiteral("001")},
                         path);
}

} // namespace juntamesa
