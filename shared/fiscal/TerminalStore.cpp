/*
 * Takes the branch and store codes out of the terminal context file, returning early with both
 * empty when readTerminalContextFile answers false.
 */
#include "shared/fiscal/TerminalStore.h"

#include "shared/terminal/TerminalContext.h"

namespace juntamesa {

TerminalStore terminalStore()
{
    DataPacket packet;
    if (!readTerminalContextFile(packet))
        return {};
    const TerminalContext context = terminalContextOf(packet, MissingColumn::IsEmpty);
    return {context.CDFILIAL, context.CDLOJA};
}

} // namespace juntamesa
