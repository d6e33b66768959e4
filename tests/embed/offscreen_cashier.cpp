// Stands in for the cashier where there is no X display: preloaded into a host that is not a Qt
// program, it starts with every application object the module creates and, once the screen has
// the focus, presses Esc as a person would, through the window as the platform delivers keys. With
// JUNTAMESA_CASHIER=agrupar it groups two tables instead: A twice and Enter on the screen, then
// "Sim" and "OK" on the messages that follow.
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

bool isScreen(const QWidget *window)
{
    return window->windowTitle() == QStringLiteral("Agrupar Mesas")
        || window->windowTitle() == QStringLiteral("Desfazer Agrupamento");
}

void groupTwoTables(QWidget *window)
{
    if (isScreen(window)) {
        QTest::keyClick(window->windowHandle(), Qt::Key_A);
        QTest::keyClick(window->windowHandle(), Qt::Key_A);
        QTest::keyClick(window->windowHandle(), Qt::Key_Return);
        return;
    }
    for (const char *answer : {"btnSim", "btnOk"}) {
        if (auto *button = window->findChild<QPushButton *>(QLatin1StringView(answer))) {
            button->click();
            return;
        }
    }
}

void actOnTheScreen()
{
    const bool group = qgetenv("JUNTAMESA_CASHIER") == "agrupar";
    auto *poll = new QTimer(QCoreApplication::instance());
    QObject::connect(poll, &QTimer::timeout, QCoreApplication::instance(), [group] {
        QWidget *window = QApplication::activeModalWidget();
        if (!window || QApplication::activeWindow() != window)
            return;
        // Queued, so that a message the keys open runs its own loop outside this poll.
        QMetaObject::invokeMethod(
            window,
            [window, group] {
                if (group)
                    groupTwoTables(window);
                else if (isScreen(window))
                    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
            },
            Qt::QueuedConnection);
    });
    poll->start(50);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(actOnTheScreen)
