#pragma once

#include <QString>
#include <optional>

namespace juntamesa {

// The branch and store of this terminal, as the terminal context file records them.
struct TerminalStore
{
    QString CDFILIAL;
    QString CDLOJA;
};

// The store a pin gives while it lives, else the first row of the terminal context file, read
// at each call, the file being small. A missing file or column gives an empty code; a file that
// cannot be read throws DatabaseError.
TerminalStore terminalStore();

// While it lives, terminalStore() answers the store given and reads no file: a screen's audit
// entries carry the store it read when it opened, whatever the file holds at the confirmation.
class TerminalStorePin
{
public:
    explicit TerminalStorePin(const TerminalStore &store);
    ~TerminalStorePin();
    TerminalStorePin(const TerminalStorePin &) = delete;
    TerminalStorePin &operator=(const TerminalStorePin &) = delete;

private:
    std::optional<TerminalStore> m_previous;
};

} // namespace juntamesa
