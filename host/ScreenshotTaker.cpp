#include "ScreenshotTaker.h"

#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <cstdio>

ScreenshotTaker::ScreenshotTaker(QString file) : m_file(std::move(file))
{
    QTimer::singleShot(100, this, [this] { poll(); });
}

void ScreenshotTaker::poll()
{
    QWidget *screen = QApplication::activeModalWidget();
    // Active means its first activation, which loads the list and sets the title, has run.
    const bool ready = screen && screen->objectName() == QStringLiteral("frmJuntarMesa")
        && screen->isVisible() && QApplication::activeWindow() == screen;
    if (!ready) {
        // Up to ten seconds for the screen to open; a message box in front of it is closed.
        if (screen && screen->objectName() != QStringLiteral("frmJuntarMesa"))
            screen->close();
        if (++m_tries < 100)
            QTimer::singleShot(100, this, [this] { poll(); });
        return;
    }
    m_saved = screen->grab().save(m_file, "PNG");
    if (!m_saved)
        std::fprintf(stderr, "Não foi possível gravar %s\n", qPrintable(m_file));
    screen->close();
}
