/*
 * Finds the terminal's connection string anew on each call, trying its sources in turn until one
 * gives text, so an edited configuration file counts from the next call.
 */
#include "shared/database/GetStringConexVek.h"

#include "platform/AdoConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace juntamesa {

namespace {

QString fromConfigurationFile()
{
    QFile file(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("juntamesa.conexao")));
    // A file that cannot be opened gives the same empty answer as one with only comments, and the
    // caller moves on to the default.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (!line.isEmpty() && !line.startsWith(u'#'))
            return line;
    }
    return {};
}

} // namespace

QString defaultConnectionString()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    const QString directory = QDir(folder).filePath(QStringLiteral("juntamesa"));
    QDir().mkpath(directory);
    return QStringLiteral("Provider=SQLite;Data Source=")
        + QDir(directory).filePath(QStringLiteral("juntamesa.db"));
}

QString GetStringConexVek(const QString &)
{
    QString fromEnvironment = qEnvironmentVariable("JUNTAMESA_CONEXAO").trimmed();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    QString fromFile = fromConfigurationFile();
    if (!fromFile.isEmpty())
        return fromFile;
    return defaultConnectionString();
}

void useTerminalDatabase(AdoConnection &connection)
{
    const QString text = GetStringConexVek();
    // The texts are compared, so the default string written out in the file may create the
    // database too. The comparison also creates the default directory, even when another database
    // is used.
    connection.setConnectionString(text, text == defaultConnectionString());
}

} // namespace juntamesa
