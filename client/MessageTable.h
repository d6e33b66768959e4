#pragma once

#include <QStringList>

namespace juntamesa {

// The screen's message table, as stored with the form: one "KEY|Text" line per entry.
QStringList msgPadraoLines();

} // namespace juntamesa
