#pragma once

#include <QString>

namespace juntamesa {

// Writes the demo terminal's context file (branch 0001, store 01, till 001) at the given path.
void writeDemoTerminalContext(const QString &path);

} // namespace juntamesa
