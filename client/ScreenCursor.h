#pragma once

namespace juntamesa {

// The application-wide hourglass: shown while the screen is built and its list loads, given back
// once the screen waits for the user, and always given back by the entry's clean-up.
void ShowHourglass();
void RestoreCursor();
bool HourglassShown();
// The hourglass of a wait for the data service, shown and given back by the wait unless the
// screen showed it already.
void showHourglassWhileWaiting(bool waiting);

} // namespace juntamesa
