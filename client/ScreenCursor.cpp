#include "client/ScreenCursor.h"

#include <QApplication>
#include <QCursor>

namespace juntamesa {

namespace {
bool shown = false;
}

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

} // namespace juntamesa
