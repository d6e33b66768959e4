/*
 * Checks that xdotool can reach the application through an X display, and runs it without stopping
 * the application's own event handling.
 */
#include "RealKeyboard.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace juntamesa::testing {

bool realKeyboard(std::string &why)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        why = "needs a real X display: the _x11 test runs it on Xvfb";
    else if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        why = "needs xdotool to give keys through the X display";
    // The result rests on the text alone, so the caller must pass it in empty.
    return why.empty();
}

void runXdotool(const QStringList &arguments)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    ASSERT_TRUE(xdotool.waitForStarted());
    // qWaitFor keeps processing events; a blocking wait would leave the keys unhandled until
    // xdotool ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 20000));
    ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
}

} // namespace juntamesa::testing
