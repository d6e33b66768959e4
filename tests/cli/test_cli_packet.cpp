// "juntamesa packet FILE" run as support staff run it: a process given a terminal's context
// file of either form, its output on stdout, errors on stderr and the exit status.
#include "BinaryPacketWriter.h"
#include "CliProcess.h"
#include "platform/DataPacketFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>
#include <sys/resource.h>

using namespace juntamesa;
using namespace juntamesa::testing;

namespace {

// The host's context file in the binary form: three rows, NULLs, a Windows-1252 name.
QByteArray binaryContext()
{
    // The second row has no name and the third a NULL in the column marked required. The tests
    // expect both rows to be printed, so the flag is carried as part of the description and does
    // not reject a row. The values 5, 6 and 7 tell the rows apart.
    return BinaryPacketWriter()
        .column(QStringLiteral("CDFILIAL"), kBinZString | kBinVarying, 1, kFieldRequired)
        .width(4)
        .column(QStringLiteral("NMOPERADORLOGIN"), kBinZString | kBinVarying, 1)
        .width(40)
        .column(QStringLiteral("CDCAIXA"), kBinInt, 2)
        .packetProperty(QStringLiteral("LCID"), kBinUInt, 4, binInteger(1046, 4))
        .row({binVarying("0001", 1), binVarying(binCodePage1252(QStringLiteral("João")), 1),
              binInteger(5, 2)})
        .row({binVarying("0002", 1), BinaryCell::null(), binInteger(6, 2)})
        .row({BinaryCell::null(), binVarying("Ana", 1), binInteger(7, 2)})
        .bytes();
}

// Each test gets a fresh fixture and so a folder of its own; the same file name in two tests never
// clashes, and the folder goes when the test ends.
class CliPacket : public ::testing::Test
{
protected:
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this method
    // must return the path. The QFile closes on return, so the bytes are on disk before a child
    // process opens the path.
    QString write(const QString &name, const QByteArray &bytes)
    {
        QString path = m_folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir m_folder;
};

TEST_F(CliPacket, PrintsEitherFormInTheXmlForm)
{
    const QString binary = write(QStringLiteral("PARAMETROSVEK.CDS"), binaryContext());
    // The XML file is written from what the library reads in the binary one, so both files hold
    // the same contents and one expected value serves for both runs.
    const DataPacketContents expected = readDataPacketContentsFile(binary);
    const QString xml = write(QStringLiteral("contexto.xml"),
                              writeDataPacket(expected.packet, expected.description));
    for (const QString &path : {binary, xml}) {
        const Outcome printed = runCli({QStringLiteral("packet"), path});
        EXPECT_EQ(printed.exitCode, 0) << printed.err.toStdString();
        EXPECT_TRUE(printed.out.startsWith(QStringLiteral("<?xml"))) << printed.out.toStdString();
        // These literal checks don't depend on the library's reader, which made the expected
        // value. A letter, flag or property that it lost would be missing from both sides of the
        // comparison below and pass there.
        EXPECT_TRUE(printed.out.contains(QStringLiteral("NMOPERADORLOGIN=\"João\"")));
        EXPECT_TRUE(printed.out.contains(QStringLiteral("required=\"true\"")));
        EXPECT_TRUE(printed.out.contains(QStringLiteral("LCID=\"1046\"")));
        EXPECT_EQ(readDataPacketContents(printed.out.toUtf8()), expected) << path.toStdString();
    }
}

TEST_F(CliPacket, TableFormIsForPeople)
{
    const QString binary = write(QStringLiteral("PARAMETROSVEK.CDS"), binaryContext());
    // The option must work both before the subcommand and after it.
    for (const QStringList &arguments :
         {QStringList {QStringLiteral("--format"), QStringLiteral("table"),
                       QStringLiteral("packet"), binary},
          QStringList {QStringLiteral("packet"), QStringLiteral("--format"),
                       QStringLiteral("table"), binary}}) {
        const Outcome printed = runCli(arguments);
        EXPECT_EQ(printed.exitCode, 0) << printed.err.toStdString();
        const QStringList lines = printed.out.split(u'\n', Qt::SkipEmptyParts);
        // The header, three rows and the count line. ASSERT, because the at() calls below must not
        // go past the end of the list.
        ASSERT_EQ(lines.size(), 5) << printed.out.toStdString();
        EXPECT_EQ(lines.at(0).simplified(), QStringLiteral("CDFILIAL NMOPERADORLOGIN CDCAIXA"));
        EXPECT_EQ(lines.at(1).simplified(), QStringLiteral("0001 João 5"));
        // simplified() folds runs of blanks, so the NULL name leaves no trace here; the position
        // checks below are what prove that its column keeps its width.
        EXPECT_EQ(lines.at(2).simplified(), QStringLiteral("0002 6"));
        // The first A of the third row is that of "Ana", and the first N of the header opens
        // NMOPERADORLOGIN, as CDFILIAL has none.
        EXPECT_EQ(lines.at(3).indexOf(u'A'), lines.at(0).indexOf(u'N'))
            << "a NULL first column keeps the others in line:\n"
            << printed.out.toStdString();
        // "0002" has no 6, so the first one found is the CDCAIXA value, which must start right
        // under its heading.
        EXPECT_EQ(lines.at(2).indexOf(u'6'), lines.at(0).indexOf(QStringLiteral("CDCAIXA")))
            << printed.out.toStdString();
        EXPECT_EQ(lines.at(4), QStringLiteral("(3 linha(s))"));
    }
}

TEST_F(CliPacket, TheCodePageCanBeNamed)
{
    // The four bytes C0 ED ED E0 are letters in both code pages, "Анна" in windows-1251 and "Àííà"
    // in Windows-1252, so the output shows which one was used.
    const QString path
        = write(QStringLiteral("PARAMETROSVEK.CDS"),
                BinaryPacketWriter()
                    .column(QStringLiteral("NMOPERADOR"), kBinZString | kBinVarying, 1)
                    .row({binVarying("\xC0\xED\xED\xE0", 1)})
                    .bytes());
    const Outcome cyrillic = runCli({QStringLiteral("packet"), QStringLiteral("--code-page"),
                                     QStringLiteral("windows-1251"), path});
    EXPECT_EQ(cyrillic.exitCode, 0) << cyrillic.err.toStdString();
    EXPECT_TRUE(cyrillic.out.contains(QStringLiteral("NMOPERADOR=\"Анна\"")))
        << cyrillic.out.toStdString();
    // With no option and no LCID in the packet, the same file is read as Windows-1252.
    const Outcome western = runCli({QStringLiteral("packet"), path});
    EXPECT_TRUE(western.out.contains(QStringLiteral("NMOPERADOR=\"Àííà\"")))
        << western.out.toStdString();
    // Code pages of more than one byte a letter would print letters of another script.
    for (const char *wide : {"UTF-16", "UTF-32", "Shift_JIS"}) {
        const Outcome refused = runCli({QStringLiteral("packet"), QStringLiteral("--code-page"),
                                        QString::fromLatin1(wide), path});
        // Status 1, not the 2 of a usage error that an unknown name gets in the last test.
        EXPECT_EQ(refused.exitCode, 1) << wide << ": " << refused.out.toStdString();
        EXPECT_TRUE(refused.err.contains(QStringLiteral("não tem um byte por letra"))
                    && refused.err.contains(QString::fromLatin1(wide)))
            << refused.err.toStdString();
    }
}

TEST_F(CliPacket, AFileItCannotReadExitsOneWithTheReason)
{
    const QByteArray whole = binaryContext();
    struct Case
    {
        const char *fault;
        QString path;
        const char *reason;
    };
    const Case cases[] = {
        {"a binary file cut short",
         write(QStringLiteral("cortado.cds"), whole.first(whole.size() - 3)), "truncado"},
        {"a nested data set",
         write(QStringLiteral("aninhado.cds"),
               BinaryPacketWriter().column(QStringLiteral("ITENS"), kBinNested, 4).bytes()),
         "aninhado"},
        {"XML of another kind", write(QStringLiteral("outro.xml"), "<html/>"), "DATAPACKET"},
        {"no such file", m_folder.filePath(QStringLiteral("ausente.cds")), "não encontrado"},
    };
    for (const Case &c : cases) {
        const Outcome printed = runCli({QStringLiteral("packet"), c.path});
        EXPECT_EQ(printed.exitCode, 1) << c.fault;
        // Nothing may be printed before the fault is found: the rows ahead of a cut could be taken
        // for the whole file.
        EXPECT_TRUE(printed.out.isEmpty()) << c.fault;
        EXPECT_TRUE(printed.err.contains(c.path)) << c.fault << ": " << printed.err.toStdString();
        EXPECT_TRUE(printed.err.contains(QString::fromUtf8(c.reason)))
            << c.fault << ": " << printed.err.toStdString();
    }
}

// A packet whose one property is an array of `elements` one-byte numbers.
QByteArray arrayPacket(qint64 elements)
{
    // An array's value is a four-byte count followed by its elements: for 3 elements, the count
    // and then 07 07 07, printed as "7 7 7". There are no rows, so the array makes up nearly all
    // of the file.
    return BinaryPacketWriter()
        .column(QStringLiteral("CDFILIAL"), kBinZString | kBinVarying, 1)
        .packetProperty(QStringLiteral("NUMEROS"), kBinInt | kBinArray, 1,
                        binInteger(elements, 4) + QByteArray(elements, '\x07'))
        .bytes();
}

// What RELIABILITY.md states for a packet whose values are one array property, the process
// included; the old reader took 1 GB for the 16 MiB one. A sanitizer's shadow memory and
// quarantine are not the reader's: there only the answers are checked.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kMostResidentKiB = std::numeric_limits<long>::max();
#else
// ru_maxrss is in KiB on Linux, so this is 256 MiB, about 16 times the larger file of the test
// below.
constexpr long kMostResidentKiB = 256 * 1024;
#endif

// The most memory any child of this process has held so far, in KiB.
long childrenMaxResidentKiB()
{
    // RUSAGE_CHILDREN covers only children that have ended and been waited for, and ru_maxrss is
    // the largest one's peak, not a sum. It never goes down, and runs of earlier tests in this
    // process count too.
    rusage usage {};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
}

// Reading costs memory in proportion to the file: an array past the packet's values is refused
// before any of it is turned into text, and one just within them prints with a few bytes of
// memory for each of its bytes.
TEST_F(CliPacket, AnArrayPropertyCostsMemoryInProportionToTheFile)
{
    // 4194303 elements, one fewer than the limit that the refusal below names.
    const QString within = write(QStringLiteral("limite.cds"), arrayPacket(4 * 1024 * 1024 - 1));
    const Outcome printed = runCli({QStringLiteral("packet"), within});
    EXPECT_EQ(printed.exitCode, 0) << printed.err.toStdString();
    EXPECT_TRUE(printed.out.contains(QStringLiteral("NUMEROS=\"7 7 7")));
    EXPECT_LT(childrenMaxResidentKiB(), kMostResidentKiB);

    // 16777152 elements, four times the limit less 64. It runs after the smaller file because the
    // peak never falls: in the other order, a high reading could not be told apart between the
    // two.
    const QString huge = write(QStringLiteral("enorme.cds"), arrayPacket(16 * 1024 * 1024 - 64));
    const Outcome refused = runCli({QStringLiteral("packet"), huge});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("limite de 4194304 valores")))
        << refused.err.toStdString();
    EXPECT_LT(childrenMaxResidentKiB(), kMostResidentKiB);
}

TEST_F(CliPacket, WithoutOneFileItIsAUsageError)
{
    // No file, two files, and a format the command does not take. None of the named files exists,
    // so status 2 instead of 1 also shows that the arguments are judged before a file is opened.
    for (const QStringList &arguments :
         {QStringList {QStringLiteral("packet")},
          QStringList {QStringLiteral("packet"), QStringLiteral("a.cds"), QStringLiteral("b.cds")},
          QStringList {QStringLiteral("packet"), QStringLiteral("--format"), QStringLiteral("json"),
                       QStringLiteral("a.cds")}}) {
        const Outcome printed = runCli(arguments);
        EXPECT_EQ(printed.exitCode, 2) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(printed.err.contains(QStringLiteral("juntamesa packet")));
    }
}

TEST_F(CliPacket, AnUnknownCodePageIsAUsageErrorNamingIt)
{
    // The file is a good one, which leaves the code page's name as the only reason to refuse.
    const QString path = write(QStringLiteral("PARAMETROSVEK.CDS"), binaryContext());
    // This also covers the "=" form of the option and "--", after which the path is taken as an
    // argument.
    const Outcome printed
        = runCli({QStringLiteral("packet"), QStringLiteral("--code-page=klingon-1"),
                  QStringLiteral("--"), path});
    EXPECT_EQ(printed.exitCode, 2);
    EXPECT_TRUE(printed.out.isEmpty());
    EXPECT_TRUE(printed.err.contains(QStringLiteral("página de código desconhecida: klingon-1")))
        << printed.err.toStdString();
}

} // namespace
