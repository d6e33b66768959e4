// Stands in for the cashier where there is no X display: preloaded into a host that is not a Qt
// program, it starts with every application object the module creates and presses Esc on the
// screen once the screen has the focus, as a person would.
#include <QApplication>
#include <QTest>
#include <QTimer>

namespace {

void pressEscOnTheScreen()
{
    auto *poll = new QTimer(QCoreApplication::instance());
    QObject::connect(poll, &QTimer::timeout, QCoreApplication::instance(), [] {
        QWidget *screen = QApplication::activeModalWidget();
        if (screen && QApplication::activeWindow() == screen
            && screen->windowTitle() == QStringLiteral("Agrupar Mesas"))
            QTest::keyClick(screen, Qt::Key_Escape);
    });
    poll->start(50);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(pressEscOnTheScreen)
