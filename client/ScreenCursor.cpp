/*
 * Keeps at most one override cursor on Qt's stack, so a single restore is enough however often the
 * hourglass was requested.
 */
#include "client/ScreenCursor.h"

#include <QApplication>
#include <QCursor>
#include <utility>

namespace juntamesa {

namespace {
bool shown = false;
bool shownForWait = false;
} // namespace

void ShowHourglass()
{
    if (shown)
        return;
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    shown = true;
}

void RestoreCursor()
{
    if (!shown)
        return;
    QApplication::restoreOverrideCursor();
    shown = false;
}

bool HourglassShown()
{
    return shown;
}

void showHourglassWhileWaiting(bool waiting)
{
    // A wait that begins under an hourglass already shown sets no mark, so its end leaves the
    // cursor alone.
    if (waiting && !shown) {
        ShowHourglass();
        shownForWait = true;
    } else if (!waiting && std::exchange(shownForWait, false)) {
        RestoreCursor();
    }
}

} // namespace juntamesa
