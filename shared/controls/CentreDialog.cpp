#include "shared/controls/CentreDialog.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>

namespace juntamesa {

void centreDialog(QDialog &dialog, const QWidget *parent)
{
    QRect area;
    if (parent)
        area = parent->frameGeometry();
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        dialog.move(area.center() - dialog.rect().center());
}

} // namespace juntamesa
