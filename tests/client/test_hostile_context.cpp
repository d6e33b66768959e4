// A terminal context file that is damaged, huge or of another kind: the entry ends with a clear
// error before anything shows and leaves the host as it was; a file without rows, or none at
// all, opens the screen with empty values.
#include "BinaryPacketWriter.h"
#include "ScreenFixture.h"
#include "StoreBuilder.h"
#include "client/ScreenCursor.h"
#include "client/TfrmJuntarMesa.h"
#include "client/UnitState.h"
#include "server/TrdmJuntarMesa.h"
#include "shared/terminal/TerminalContextPath.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <sys/stat.h>

using namespace juntamesa;
using namespace juntamesa::testing;

namespace {

// Ends with ROWDATA still open, so packets are built by joining pieces: kFields + kRow + kEnd is a
// whole file, kFields + kEnd one without rows, and kFields alone one that stops after the
// metadata.
const QByteArray kFields = QByteArrayLiteral(
    "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
    "<FIELD attrname=\"IDESQUEMA\" fieldtype=\"string\" WIDTH=\"10\"/>"
    "<FIELD attrname=\"CDOPERADORLOGIN\" fieldtype=\"string\" WIDTH=\"10\"/>"
    "<FIELD attrname=\"NMOPERADORLOGIN\" fieldtype=\"string\" WIDTH=\"40\"/>"
    "<FIELD attrname=\"CDFILIAL\" fieldtype=\"string\" WIDTH=\"4\"/>"
    "<FIELD attrname=\"CDLOJA\" fieldtype=\"string\" WIDTH=\"10\"/>"
    "<FIELD attrname=\"CDCAIXA\" fieldtype=\"string\" WIDTH=\"10\"/>"
    "</FIELDS><PARAMS/></METADATA><ROWDATA>");
const QByteArray kRow = QByteArrayLiteral(
    "<ROW IDESQUEMA=\"7\" CDOPERADORLOGIN=\"0042\" NMOPERADORLOGIN=\"Ana\" CDFILIAL=\"0001\" "
    "CDLOJA=\"01\" CDCAIXA=\"001\"/>");
const QByteArray kEnd = QByteArrayLiteral("</ROWDATA></DATAPACKET>");

// The host's binary form of the same six columns, with one row or none.
QByteArray binaryContext(bool withRow)
{
    BinaryPacketWriter writer;
    // Same names and order as in kFields; the values of the row below are matched to the columns
    // by position.
    for (const char *name :
         {"IDESQUEMA", "CDOPERADORLOGIN", "NMOPERADORLOGIN", "CDFILIAL", "CDLOJA", "CDCAIXA"})
        writer.column(QString::fromLatin1(name), kBinZString | kBinVarying, 1).width(10);
    if (withRow)
        writer.row({binVarying("7", 1), binVarying("0042", 1), binVarying("Ana", 1),
                    binVarying("0001", 1), binVarying("01", 1), binVarying("001", 1)});
    return writer.bytes();
}

class HostileContext : public ScreenTest
{
protected:
    // Two occupied tables are in the store in every test here, so an empty list on the screen
    // means that the context selected none, not that there was nothing to list.
    void arrange(StoreBuilder &store) override { store.mesasOcupadas({"01", "02"}); }

    // The host is as before the call: nothing of the screen left, its pointer given back.
    void expectHostUnharmed(const char *why)
    {
        // These globals are read after openScreen has returned. EXPECT rather than ASSERT lets one
        // failing case report all four, each labelled with why.
        EXPECT_EQ(frmJuntarMesa, nullptr) << why;
        EXPECT_EQ(rdmJuntarMesa, nullptr) << why;
        EXPECT_FALSE(FormCriado) << why;
        EXPECT_FALSE(HourglassShown()) << why;
    }
};

TEST_P(HostileContext, AnUnreadableFileEndsTheEntryWithAClearError)
{
    const QByteArray whole = kFields + kRow + kEnd;
    // expected is a fragment of the error text, not the whole message; it is decoded as UTF-8
    // because one of them has an accent.
    struct Case
    {
        const char *why;
        QByteArray bytes;
        const char *expected;
    };
    // The row is cut at its 40th byte, just after 0042 and before the closing quote. The 17 MiB of
    // blanks stand between tags, where XML allows them, so size alone sets that packet apart from
    // a good one. The bytes of neither form need the explicit length 16, since a plain C string
    // would end at the first zero. The last two binary packets hold a column and no row, so the
    // column itself must be refused.
    const Case cases[] = {
        {"an empty file", QByteArray(), "vazio"},
        {"a file cut in the middle of a row", whole.left(kFields.size() + 40), "PARAMETROSVEK.CDS"},
        {"a file cut after the metadata", kFields, "PARAMETROSVEK.CDS"},
        {"a file over the 16 MiB limit", kFields + QByteArray(17 * 1024 * 1024, ' ') + kRow + kEnd,
         "16 MiB"},
        {"XML of another kind", QByteArrayLiteral("<?xml version=\"1.0\"?><html><body/></html>"),
         "PARAMETROSVEK.CDS"},
        {"bytes of neither form", QByteArray("\x00\xFF\xFE\x01<DATAPACKET\x00", 16),
         "PARAMETROSVEK.CDS"},
        {"a binary file cut in the middle of a row", binaryContext(true).chopped(2), "truncado"},
        {"a binary file with a nested data set",
         BinaryPacketWriter().column(QStringLiteral("ITENS"), kBinNested, 4).bytes(), "aninhado"},
        {"a binary file with a type it does not know",
         BinaryPacketWriter().column(QStringLiteral("CDLOJA"), 31, 4).bytes(), "não conhece"},
    };
    for (const Case &c : cases) {
        writeContextBytes(c.bytes);
        // Set only by the script, so it stays false when the entry ends before the screen opens.
        bool shown = false;
        const QString error = openScreen({}, [&](TfrmJuntarMesa &) { shown = true; });
        EXPECT_FALSE(shown) << c.why;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.expected)))
            << c.why << ": " << error.left(300).toStdString();
        // Asked of every case, also where the fragment above is another one such as "vazio": the
        // error has to name the file as well as the reason.
        EXPECT_TRUE(error.contains(QStringLiteral("PARAMETROSVEK.CDS")))
            << c.why << ": " << error.left(300).toStdString();
        expectHostUnharmed(c.why);
    }

    // Back to a good file in the same process: had any refused opening left state behind, this
    // call would show it.
    writeContext();
    bool shown = false;
    EXPECT_EQ(openScreen({}, [&](TfrmJuntarMesa &) { shown = true; }), QString());
    EXPECT_TRUE(shown) << "the next call with a good file opens the screen";
    expectHostUnharmed("after a normal close");
}

// A FIFO or a folder in the file's place is refused at once: opening a FIFO to read would wait
// for a writer for ever.
TEST_P(HostileContext, AFifoOrAFolderInItsPlaceEndsTheEntryAtOnce)
{
    const QString path = terminalContextPath();
    const struct
    {
        const char *why;
        std::function<bool()> make;
    } cases[] = {
        {"a FIFO", [&] { return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0; }},
        {"a folder", [&] { return QDir().mkdir(path); }},
    };
    for (const auto &c : cases) {
        removeContext();
        ASSERT_TRUE(c.make()) << c.why;
        bool shown = false;
        const QString error = openScreen({}, [&](TfrmJuntarMesa &) { shown = true; });
        EXPECT_FALSE(shown) << c.why;
        EXPECT_TRUE(error.contains(path)
                    && error.contains(QStringLiteral("não é um arquivo comum")))
            << c.why << ": " << error.left(300).toStdString();
        expectHostUnharmed(c.why);
        QDir().rmdir(path);
    }
    removeContext();
}

// Empty values offer no tables: the screen opens and lists nothing.
TEST_P(HostileContext, NoFileOrNoRowsOpensTheScreenWithEmptyValues)
{
    struct Case
    {
        const char *why;
        // An absent value removes the file, which opens the screen; a present but empty array
        // would write an empty file, which the test above expects to be refused.
        std::optional<QByteArray> bytes; // none: the file is missing
    };
    const Case cases[] = {
        {"no file", std::nullopt},
        {"a packet without rows", kFields + kEnd},
        {"a binary packet without rows", binaryContext(false)},
    };
    for (const Case &c : cases) {
        if (c.bytes)
            writeContextBytes(*c.bytes);
        else
            removeContext();
        bool shown = false;
        const QString error = openScreen({}, [&](TfrmJuntarMesa &form) {
            // The checks below sit in the script and would pass unnoticed if it never ran; the
            // check of shown after the call rules that out.
            shown = true;
            EXPECT_TRUE(form.CdFilial.isEmpty()) << c.why;
            EXPECT_TRUE(form.CdLoja.isEmpty()) << c.why;
            EXPECT_TRUE(form.IdEsquema.isEmpty()) << c.why;
            EXPECT_TRUE(form.CdOperadorLogin.isEmpty()) << c.why;
            EXPECT_TRUE(tablesOf(form.cdsMesaVen).isEmpty()) << c.why;
        });
        EXPECT_EQ(error, QString()) << c.why;
        EXPECT_TRUE(shown) << c.why;
        expectHostUnharmed(c.why);
    }
}

// Values are keys, not SQL: a hostile branch in the file reads no table of the real branch.
TEST_P(HostileContext, HostileValuesInTheFileAreReadAsPlainValues)
{
    TerminalContext context = testTerminal();
    // Pasted between quotes in a query this would turn the condition true for every row, and %
    // would match any store in a LIKE. Bound as values, both are merely a branch and a store that
    // do not exist.
    context.CDFILIAL = QStringLiteral("' OR '1'='1");
    context.CDLOJA = QStringLiteral("%");
    writeContext(context);
    // Starts with an entry so that an empty list at the end proves the script ran and replaced it.
    QStringList tables {QStringLiteral("not read")};
    EXPECT_EQ(openScreen({}, [&](TfrmJuntarMesa &form) { tables = tablesOf(form.cdsMesaVen); }),
              QString());
    EXPECT_TRUE(tables.isEmpty());
    expectHostUnharmed("a hostile branch");
}

INSTANTIATE_TEST_SUITE_P(Engines, HostileContext, ::testing::ValuesIn(serverEngines()), engineName);

} // namespace
