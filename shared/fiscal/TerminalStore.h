#pragma once

#include <QString>

namespace juntamesa {

// The branch and store of this terminal, as the terminal context file records them.
struct TerminalStore
{
    QString CDFILIAL;
    QString CDLOJA;
};

// Reads the first row of the terminal context file at each call, the file being small. A
// missing file or column gives an empty code; a file that cannot be read throws DatabaseError.
TerminalStore terminalStore();

} // namespace juntamesa
