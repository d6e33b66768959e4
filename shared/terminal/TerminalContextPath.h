#pragma once

#include <QString>

namespace juntamesa {

// "PARAMETROSVEK.CDS", the terminal context file: the file named by JUNTAMESA_CONTEXTO
// (juntamesa-host --contexto); else the one that the host side leaves in the directory of the
// running program's executable (the host's, not this module's), when there is one; else the
// user's (userTerminalContextPath). Linux has no short path aliases, so the full path serves.
QString terminalContextPath();

// The user's terminal context file, $XDG_DATA_HOME/juntamesa/PARAMETROSVEK.CDS
// (~/.local/share/juntamesa/ by default), where "juntamesa db demo" writes the demo terminal's.
QString userTerminalContextPath();

// Another directory for the file, before every other place, for tests and for hosts whose
// executable lies elsewhere; an empty text restores the search.
void setTerminalContextDirectory(const QString &directory);

} // namespace juntamesa
