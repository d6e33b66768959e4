/*
 * Answers which branch and store this terminal belongs to, a pinned store taking precedence over
 * the context file. The pin lives in one slot shared by the program, and each pin puts back what
 * it found there, so nested pins must end in reverse order of creation.
 */
#include "shared/fiscal/TerminalStore.h"

#include "shared/terminal/TerminalContext.h"

namespace juntamesa {

namespace {

std::optional<TerminalStore> &pinnedStore()
{
    static std::optional<TerminalStore> pinned;
    return pinned;
}

} // namespace

TerminalStore terminalStore()
{
    if (pinnedStore())
        return *pinnedStore();
    DataPacket packet;
    if (!readTerminalContextFile(packet))
        return {};
    const TerminalContext context = terminalContextOf(packet, MissingColumn::IsEmpty);
    return {context.CDFILIAL, context.CDLOJA};
}

TerminalStorePin::TerminalStorePin(const TerminalStore &store) : m_previous(pinnedStore())
{
    pinnedStore() = store;
}

TerminalStorePin::~TerminalStorePin()
{
    pinnedStore() = m_previous;
}

} // namespace juntamesa
