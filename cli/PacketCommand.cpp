/*
 * Prints a data-packet file without opening a database connection. Mistakes in the arguments are
 * found before the file is read and give status 2; a DatabaseError from reading or printing gives
 * 1.
 */
#include "cli/PacketCommand.h"

#include "cli/Cli.h"
#include "cli/PacketTable.h"
#include "platform/CodePage.h"
#include "platform/DataPacketFile.h"
#include "platform/DatabaseError.h"

namespace juntamesa::cli {

namespace {

const char kUsage[] = "uso: juntamesa packet [--format xml|table] [--code-page PÁGINA] ARQUIVO\n";

} // namespace

int runPacketCommand(const QStringList &arguments, bool table, const QString &codePage,
                     QTextStream &out, QTextStream &err)
{
    if (arguments.size() != 1) {
        err << "juntamesa: packet leva um ARQUIVO\n" << kUsage;
        return UsageError;
    }
    // An empty codePage means the option was not given, so it is not checked.
    if (!codePage.isEmpty() && !CodePage(codePage).isValid()) {
        err << "juntamesa: página de código desconhecida: " << codePage << '\n' << kUsage;
        return UsageError;
    }
    try {
        const DataPacketContents contents = readDataPacketContentsFile(arguments.first(), codePage);
        // The table shows the packet alone; the XML form also carries the description read from
        // the file.
        if (table)
            out << packetTable(contents.packet);
        else
            out << QString::fromUtf8(writeDataPacket(contents.packet, contents.description));
        return Success;
    } catch (const DatabaseError &error) {
        // Only DatabaseError is handled here; other exceptions travel on to run.
        err << error.message() << '\n';
        return Failure;
    }
}

} // namespace juntamesa::cli
