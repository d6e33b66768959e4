/*
 * Reads one data-packet file and prints it as XML or as a table, without a database connection.
 * parseOptions sorts the arguments into PacketOptions, and runPacketCommand stops with the usage
 * text unless they are valid before it opens the file.
 */
#include "cli/PacketCommand.h"

#include "cli/Cli.h"
#include "cli/PacketTable.h"
#include "platform/DataPacketFile.h"
#include "platform/DatabaseError.h"

namespace juntamesa::cli {

namespace {

const char kUsage[] = "uso: juntamesa packet [--format xml|table] [--code-page PÁGINA] ARQUIVO\n";

struct PacketOptions
{
    bool valid = true;
    bool table = false;
    QString codePage;
    QString path;
};

PacketOptions parseOptions(const QStringList &arguments, bool table)
{
    PacketOptions options;
    options.table = table;
    QStringList rest = arguments;
    // Options are taken in pairs while at least two arguments remain, so takeFirst never meets an
    // empty list. With "--format table a.xml" one round leaves "a.xml" as the path; "--code-page
    // 1252" alone leaves nothing and is refused below.
    while (rest.size() >= 2 && rest.first().startsWith(QStringLiteral("--"))) {
        const QString option = rest.takeFirst();
        const QString value = rest.takeFirst();
        if (option == QStringLiteral("--format") && value == QStringLiteral("table"))
            options.table = true;
        else if (option == QStringLiteral("--format") && value == QStringLiteral("xml"))
            options.table = false;
        else if (option == QStringLiteral("--code-page"))
            options.codePage = value;
        else
            options.valid = false;
    }
    options.valid = options.valid && rest.size() == 1;
    // value(0) gives an empty string when no path is left, where operator[] would be out of range.
    options.path = rest.value(0);
    return options;
}

} // namespace

int runPacketCommand(const QStringList &arguments, bool table, QTextStream &out, QTextStream &err)
{
    const PacketOptions options = parseOptions(arguments, table);
    if (!options.valid) {
        err << kUsage;
        return UsageError;
    }
    try {
        const DataPacketContents contents
            = readDataPacketContentsFile(options.path, options.codePage);
        if (options.table)
            out << packetTable(contents.packet);
        else
            out << QString::fromUtf8(writeDataPacket(contents.packet, contents.description));
        return Success;
    } catch (const DatabaseError &error) {
        // Only database errors are turned into text here; other exceptions pass on to the handler
        // in run.
        err << error.message() << '\n';
        return Failure;
    }
}

} // namespace juntamesa::cli
