#include "shared/database/GetStringConexVek.h"

#include "platform/AdoConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace juntamesa {

namespace {

QString fromConfigurationFile(const QString &path)
{
    QFile file(path);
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

QStringList connectionFilePaths()
{
    const QString name = QStringLiteral("juntamesa.conexao");
    const QDir configuration(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    return {QDir(QCoreApplication::applicationDirPath()).filePath(name),
            configuration.filePath(QStringLiteral("juntamesa/") + name),
            QStringLiteral("/etc/juntamesa/") + name};
}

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
    for (const QString &path : connectionFilePaths()) {
        QString fromFile = fromConfigurationFile(path);
        if (!fromFile.isEmpty())
            return fromFile;
    }
    return defaultConnectionString();
}

void useTerminalDatabase(AdoConnection &connection)
{
    const QString text = GetStringConexVek();
    connection.setConnectionString(text, text == defaultConnectionString());
}

} // namespace juntamesa
