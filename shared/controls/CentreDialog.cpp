/*
 * Shrinks a dialog to fit its screen and centres it there, leaving it as it is when no valid
 * screen area is found.
 */
#include "shared/controls/CentreDialog.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>

namespace juntamesa {

namespace {

// Room left between a dialog and the edges of the screen's available area.
constexpr int screenMargin = 8;

QRect availableArea(const QWidget *parent)
{
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

void centreDialog(QDialog &dialog, const QWidget *parent)
{
    const QRect area = availableArea(parent);
    if (!area.isValid())
        return;
    const QSize room
        = area.size().shrunkBy({screenMargin, screenMargin, screenMargin, screenMargin});
    dialog.resize(dialog.size().boundedTo(room));
    // Reads the size after the resize, so a dialog held larger by its minimum size is still
    // centred. In an area 1000 wide, a dialog of 600 starts 200 from the left.
    dialog.move(
        area.topLeft()
        + QPoint((area.width() - dialog.width()) / 2, (area.height() - dialog.height()) / 2));
}

} // namespace juntamesa
