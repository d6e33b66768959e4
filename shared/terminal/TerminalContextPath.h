#pragma once

#include <QString>

namespace juntamesa {

// "PARAMETROSVEK.CDS", the terminal context file that the host side leaves in the directory of
// the running program's executable (the host's, not this module's). Linux has no short path
// aliases, so the full path serves.
QString terminalContextPath();

// Another directory for the file, for tests and for hosts whose executable lies elsewhere; an
// empty text restores the executable's directory.
void setTerminalContextDirectory(const QString &directory);

} // namespace juntamesa
