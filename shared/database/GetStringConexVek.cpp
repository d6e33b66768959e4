/*
 * Decides which database this terminal uses and hands it to the connection. terminalConnection
 * tries the environment variable, then the connection files in order, then the embedded SQLite
 * default, and carries any refusal as a problem text beside the empty string. GetStringConexVek
 * returns the text alone, whereas useTerminalDatabase turns a problem into an exception. Nothing
 * is cached, so a changed variable or file takes effect at the next call.
 */
#include "shared/database/GetStringConexVek.h"

#include "platform/AdoConnection.h"
#include "platform/DatabaseError.h"
#include "platform/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace juntamesa {

namespace {

// A connection file holds one line that matters; anything near this size is not one.
constexpr qsizetype kMaxConnectionFileBytes = 64 * 1024;

// Text and problem are both empty when a file has nothing to say, which lets the search go on to
// the next one.
struct TerminalConnection
{
    QString text;
    bool embeddedDefault = false;
    QString problem; // why the connection file cannot be used; the text is then empty
};

// Trimming also drops the carriage return of files with Windows line ends, and lets an indented
// "#" count as a comment.
QString firstConnectionLine(const QByteArray &bytes)
{
    for (const QByteArray &raw : bytes.split('\n')) {
        QString line = QString::fromUtf8(raw).trimmed();
        if (!line.isEmpty() && !line.startsWith(u'#'))
            return line;
    }
    return {};
}

// The file's reason to be refused, or its connection string; nothing when there is no file or
// it holds only blank lines and comments (as the installed /etc/juntamesa one does).
TerminalConnection fromConfigurationFile(const QString &path)
{
    const RegularFileRead file = readRegularFile(path, kMaxConnectionFileBytes);
    TerminalConnection result;
    if (file.outcome == RegularFileRead::Outcome::Missing)
        return result;
    if (file.outcome == RegularFileRead::Outcome::Refused)
        result.problem = file.reason;
    else if (file.bytes.size() > kMaxConnectionFileBytes)
        result.problem = QStringLiteral("o arquivo passa de 64 KiB");
    else if (file.bytes.contains('\0'))
        result.problem = QStringLiteral("o arquivo tem um caractere NUL");
    else
        result.text = firstConnectionLine(file.bytes);
    if (!result.problem.isEmpty()) {
        result.text.clear();
        result.problem = QStringLiteral("O arquivo de conexão %1 não pode ser usado: %2. Corrija "
                                        "o arquivo ou apague-o para usar o banco embutido.")
                             .arg(path, result.problem);
    }
    return result;
}

TerminalConnection terminalConnection()
{
    TerminalConnection result;
    result.text = qEnvironmentVariable("JUNTAMESA_CONEXAO").trimmed();
    // A variable holding just blanks counts as unset.
    if (!result.text.isEmpty())
        return result;
    for (const QString &path : connectionFilePaths()) {
        result = fromConfigurationFile(path);
        // A file with a problem ends the search just as a usable one does. Going on would quietly
        // connect the terminal to a different database from the one its file was meant to name.
        if (!result.text.isEmpty() || !result.problem.isEmpty())
            return result;
    }
    result.text = defaultConnectionString();
    // Passed on by useTerminalDatabase as the second argument of setConnectionString; strings from
    // the variable or a file leave it false.
    result.embeddedDefault = true;
    return result;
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
    // An empty answer means that Qt found no data location; the home directory then takes its
    // place.
    if (folder.isEmpty())
        folder = QDir::homePath();
    const QString directory = QDir(folder).filePath(QStringLiteral("juntamesa"));
    makePrivatePath(directory);
    return QStringLiteral("Provider=SQLite;Data Source=")
        + QDir(directory).filePath(QStringLiteral("juntamesa.db"));
}

QString GetStringConexVek(const QString &)
{
    return terminalConnection().text;
}

void useTerminalDatabase(AdoConnection &connection)
{
    const TerminalConnection terminal = terminalConnection();
    if (!terminal.problem.isEmpty())
        throw DatabaseError(terminal.problem);
    connection.setConnectionString(terminal.text, terminal.embeddedDefault);
}

} // namespace juntamesa
