#pragma once

#include <QStringList>
#include <string>

namespace juntamesa::testing {

// Whether keys can be given through the real X display's test extension (xdotool), as a
// keyboard gives them; otherwise why not.
bool realKeyboard(std::string &why);

// Runs xdotool with the arguments while the event loop goes on, as the cashier's hands go on
// while dialogs come and go; fails the test when it does not end well within 20 s.
void runXdotool(const QStringList &arguments);

} // namespace juntamesa::testing
