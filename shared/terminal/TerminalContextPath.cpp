/*
 * Picks the context file by precedence, and reads nothing from it. The file beside the executable
 * is the one candidate checked for existence: a path from the override or from JUNTAMESA_CONTEXTO
 * is returned even when no file is there, instead of falling through to the next place.
 */
#include "shared/terminal/TerminalContextPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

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
    const QString name = QStringLiteral("PARAMETROSVEK.CDS");
    if (!overrideDirectory().isEmpty())
        return QDir(overrideDirectory()).filePath(name);
    QString named = qEnvironmentVariable("JUNTAMESA_CONTEXTO");
    if (!named.isEmpty())
        return named;
    QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    return QFileInfo::exists(beside) ? beside : userTerminalContextPath();
}

QString userTerminalContextPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // With an empty folder QDir would mean the working directory, and the file would move with
    // wherever the program was started.
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir(folder).filePath(QStringLiteral("juntamesa/PARAMETROSVEK.CDS"));
}

void setTerminalContextDirectory(const QString &directory)
{
    overrideDirectory() = directory;
}

} // namespace juntamesa
