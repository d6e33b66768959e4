/*
 * Builds the context file's path from one override directory shared by the whole process, and
 * falls back to the executable's directory whenever that override is empty, so a change shows at
 * the next call.
 */
#include "shared/terminal/TerminalContextPath.h"

#include <QCoreApplication>
#include <QDir>

namespace juntamesa {

namespace {

QString &overrideDirectory()
{
    static QString directory;
    return directory;
}

} // namespace

QString terminalContextPath()
{
    const QString directory = overrideDirectory().isEmpty() ? QCoreApplication::applicationDirPath()
                                                            : overrideDirectory();
    return QDir(directory).filePath(QStringLiteral("PARAMETROSVEK.CDS"));
}

void setTerminalContextDirectory(const QString &directory)
{
    overrideDirectory() = directory;
}

} // namespace juntamesa
