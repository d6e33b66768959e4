// The screen's entry and lifecycle, the terminal context file and the first load.
#include "BadConnections.h"
#include "BinaryPacketWriter.h"
#include "ScreenFixture.h"
#include "StoreBuilder.h"
#include "client/ScreenCursor.h"
#include "client/TDBGrid.h"
#include "client/TFooterLabel.h"
#include "client/TfrmJuntarMesa.h"
#include "client/UnitState.h"
#include "platform/AdoConnection.h"
#include "platform/DatabaseError.h"
#include "server/TrdmJuntarMesa.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <atomic>
#include <poll.h>
#include <thread>

using namespace juntamesa;
using namespace juntamesa::testing;

namespace {

class ScreenEntry : public ScreenTest
{
protected:
    // Several tests below count on exactly these two tables: a list of 2 means that branch and
    // store were read properly and that nothing was loaded again.
    void arrange(StoreBuilder &store) override { store.mesasOcupadas({"01", "02"}); }
};

TEST_P(ScreenEntry, TwoCallsInARowEachBuildTheirOwnFormAndDataModule)
{
    // The addresses only record that each body ran. They are not compared with each other, since
    // the second form may be allocated where the freed first one was.
    QList<const void *> forms;
    QList<const void *> modules;
    for (int call = 0; call < 2; ++call) {
        // openScreen returns the error text of the call, so an empty string means that it ended
        // normally.
        EXPECT_EQ(openScreen({},
                             [&](TfrmJuntarMesa &form) {
                                 forms.append(&form);
                                 modules.append(rdmJuntarMesa);
                                 EXPECT_TRUE(FormCriado);
                                 EXPECT_FALSE(HourglassShown()) << "the screen waits for the user";
                                 EXPECT_EQ(
                                     tablesOf(form.cdsMesaVen),
                                     (QStringList {QStringLiteral("01"), QStringLiteral("02")}));
                                 pressKey(form.dbgMesa, Qt::Key_Escape);
                             }),
                  QString());
        // The globals must be cleared after each call; a pointer left over would refer to a freed
        // form or data module when the next call begins.
        EXPECT_EQ(frmJuntarMesa, nullptr);
        EXPECT_EQ(rdmJuntarMesa, nullptr);
        EXPECT_FALSE(FormCriado);
        EXPECT_FALSE(HourglassShown()) << "the host's pointer must come back";
    }
    // An ASSERT, because at(0) below needs an element and there is none if no body ran.
    ASSERT_EQ(forms.size(), 2);
    EXPECT_NE(modules.at(0), nullptr);
}

TEST_P(ScreenEntry, TitleSaysNewGroupOrTheGroupBeingExtended)
{
    struct Case
    {
        const char *why;
        QString group;
        QString title;
    };
    const Case cases[] = {
        {"an empty group number makes a new group", QString(),
         QStringLiteral("Incluir Agrupamento")},
        {"group 12 is extended", QStringLiteral("12"),
         QStringLiteral("Adicionar Mesa ao Agrupamento 12")},
    };
    for (const Case &c : cases) {
        QString title;
        // The title is copied out inside the body, as the form no longer exists once openScreen
        // has returned.
        openScreen(c.group, [&](TfrmJuntarMesa &form) { title = form.lblCabec->text(); });
        EXPECT_EQ(title, c.title) << c.why;
    }
}

TEST_P(ScreenEntry, FooterComesFromTheSharedLibraryNotTheLayout)
{
    QString footer;
    openScreen({}, [&](TfrmJuntarMesa &form) { footer = form.lblCodTela->text(); });
    // Only the start is compared, which leaves the version number after the "v" free to change.
    EXPECT_TRUE(footer.startsWith(QStringLiteral("F1 - Menu Fiscal - Dul47152 - v")))
        << footer.toStdString();
}

TEST_P(ScreenEntry, ContextValuesComeFromTheFirstRowAsTheyStand)
{
    TerminalContext context = testTerminal();
    // The spaces must be in the file before the screen opens, because the values are read on
    // opening. They show that the operator's code is passed on untouched.
    context.CDOPERADORLOGIN = QStringLiteral(" 42 ");
    writeContext(context);
    openScreen({}, [&](TfrmJuntarMesa &form) {
        EXPECT_EQ(form.CdFilial, QStringLiteral("0001"));
        EXPECT_EQ(form.CdLoja, QStringLiteral("01"));
        EXPECT_EQ(form.IdEsquema, QStringLiteral("7"));
        EXPECT_EQ(form.CdCaixa, QStringLiteral("001"));
        EXPECT_EQ(form.CdOperadorLogin, QStringLiteral(" 42 ")) << "no trimming";
        EXPECT_EQ(form.NmOperadorLogin, QStringLiteral("João Conceição"));
    });
}

TEST_P(ScreenEntry, OnlyTheFirstRowOfAContextFileCounts)
{
    // The two rows differ in all six columns, so a value taken from the second row shows at once.
    // The byte E3 is "ã" in Windows-1252, and CDCAIXA is declared as an integer to exercise the
    // conversion to text.
    writeContextBytes(QByteArrayLiteral(
        "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"IDESQUEMA\" fieldtype=\"string\" WIDTH=\"10\"/>"
        "<FIELD attrname=\"CDOPERADORLOGIN\" fieldtype=\"string\" WIDTH=\"10\"/>"
        "<FIELD attrname=\"NMOPERADORLOGIN\" fieldtype=\"string\" WIDTH=\"40\"/>"
        "<FIELD attrname=\"CDFILIAL\" fieldtype=\"string\" WIDTH=\"4\"/>"
        "<FIELD attrname=\"CDLOJA\" fieldtype=\"string\" WIDTH=\"10\"/>"
        "<FIELD attrname=\"CDCAIXA\" fieldtype=\"i4\"/>"
        "</FIELDS><PARAMS/></METADATA><ROWDATA>"
        "<ROW IDESQUEMA=\"3\" CDOPERADORLOGIN=\"1\" NMOPERADORLOGIN=\"Jo\xE3o\" CDFILIAL=\"0001\" "
        "CDLOJA=\"01\" CDCAIXA=\"5\"/>"
        "<ROW IDESQUEMA=\"9\" CDOPERADORLOGIN=\"2\" NMOPERADORLOGIN=\"Ana\" CDFILIAL=\"0002\" "
        "CDLOJA=\"02\" CDCAIXA=\"6\"/>"
        "</ROWDATA></DATAPACKET>"));
    openScreen({}, [&](TfrmJuntarMesa &form) {
        EXPECT_EQ(form.IdEsquema, QStringLiteral("3"));
        // The integer 5 becomes "5" with no zeros in front, unlike the "001" that the usual
        // context holds as text.
        EXPECT_EQ(form.CdCaixa, QStringLiteral("5")) << "a number column is read through its text";
        EXPECT_EQ(form.NmOperadorLogin, QStringLiteral("João")) << "a Windows-1252 name survives";
        EXPECT_EQ(tablesOf(form.cdsMesaVen).size(), 2);
    });
}

// The host's class library saves the file in its binary form: the screen takes the same six
// values from it as from the XML form of the same data, here with a deleted first row left in
// the file's change log and the till stored as a number.
TEST_P(ScreenEntry, ABinaryContextFileFromTheHostIsReadAsTheXmlOne)
{
    // Encodes a value in Windows-1252 with a length prefix. The 1 here must agree with the 1 given
    // to column() for the four varying columns, or the reader would lose its place in the row.
    const auto text = [](const QString &value) { return binVarying(binCodePage1252(value), 1); };
    BinaryPacketWriter writer;
    for (const char *name : {"IDESQUEMA", "CDOPERADORLOGIN", "NMOPERADORLOGIN", "CDFILIAL"})
        writer.column(QString::fromLatin1(name), kBinZString | kBinVarying, 1).width(40);
    // CDLOJA has a fixed size of 10 bytes, so its values are "01" or "02" plus eight zero bytes.
    // The length is passed to QByteArray because the constructor would otherwise stop at the first
    // zero. The values of a row must follow the order in which the columns were added.
    writer.column(QStringLiteral("CDLOJA"), kBinZString, 10)
        .column(QStringLiteral("CDCAIXA"), kBinInt, 4)
        .changeLog({1, 0, 2})
        .row({text(QStringLiteral("9")), text(QStringLiteral("1")), text(QStringLiteral("Apagado")),
              text(QStringLiteral("0002")), QByteArray("02\0\0\0\0\0\0\0\0", 10), binInteger(9, 4)},
             kRowDeleted)
        .row({text(QStringLiteral("3")), text(QStringLiteral(" 42 ")),
              text(QStringLiteral("João Conceição")), text(QStringLiteral("0001")),
              QByteArray("01\0\0\0\0\0\0\0\0", 10), binInteger(5, 4)});
    const QByteArray binary = writer.bytes();
    // The same live row as in the binary form, with the same column widths. The deleted row has no
    // counterpart here, so any value taken from it makes the two results differ.
    const QByteArray xml = QByteArrayLiteral(
        "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"IDESQUEMA\" fieldtype=\"string\" WIDTH=\"40\"/>"
        "<FIELD attrname=\"CDOPERADORLOGIN\" fieldtype=\"string\" WIDTH=\"40\"/>"
        "<FIELD attrname=\"NMOPERADORLOGIN\" fieldtype=\"string\" WIDTH=\"40\"/>"
        "<FIELD attrname=\"CDFILIAL\" fieldtype=\"string\" WIDTH=\"40\"/>"
        "<FIELD attrname=\"CDLOJA\" fieldtype=\"string\" WIDTH=\"10\"/>"
        "<FIELD attrname=\"CDCAIXA\" fieldtype=\"i4\"/>"
        "</FIELDS><PARAMS/></METADATA><ROWDATA>"
        "<ROW IDESQUEMA=\"3\" CDOPERADORLOGIN=\" 42 \" NMOPERADORLOGIN=\"Jo\xE3o Concei\xE7\xE3o\" "
        "CDFILIAL=\"0001\" CDLOJA=\"01\" CDCAIXA=\"5\"/></ROWDATA></DATAPACKET>");
    QList<QStringList> seen;
    // Both forms go through the same opening of the real screen, one after the other, each
    // overwriting the context file of the one before.
    for (const QByteArray &bytes : {binary, xml}) {
        writeContextBytes(bytes);
        QStringList values;
        EXPECT_EQ(openScreen({},
                             [&](TfrmJuntarMesa &form) {
                                 values
                                     = {form.IdEsquema, form.CdOperadorLogin, form.NmOperadorLogin,
                                        form.CdFilial,  form.CdLoja,          form.CdCaixa};
                                 // The list is filled only if branch and store match the database,
                                 // so padding bytes left on the store's code would show here as an
                                 // empty list.
                                 EXPECT_EQ(tablesOf(form.cdsMesaVen).size(), 2)
                                     << "branch and store of the file";
                             }),
                  QString());
        seen.append(values);
    }
    // Stops the test before at(0) and at(1) if a round is missing.
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(
        seen.at(0),
        (QStringList {QStringLiteral("3"), QStringLiteral(" 42 "), QStringLiteral("João Conceição"),
                      QStringLiteral("0001"), QStringLiteral("01"), QStringLiteral("5")}));
    EXPECT_EQ(seen.at(0), seen.at(1)) << "the binary and the XML form give the same values";
}

TEST_P(ScreenEntry, WithoutAContextFileTheScreenOpensWithEmptyValues)
{
    // A missing file is not an error, in contrast to a damaged one: the screen opens, its values
    // stay empty and no message is shown.
    removeContext();
    openScreen({}, [&](TfrmJuntarMesa &form) {
        EXPECT_TRUE(form.CdFilial.isEmpty());
        EXPECT_TRUE(form.IdEsquema.isEmpty());
        EXPECT_TRUE(tablesOf(form.cdsMesaVen).isEmpty()) << "empty branch and store offer nothing";
    });
    EXPECT_TRUE(recorder().messages().isEmpty());
}

// A file that cannot be read, or lacks a column, ends the call before the screen shows; the
// host gets the error with everything freed.
TEST_P(ScreenEntry, ABadContextFileEndsTheCallCleanly)
{
    struct Case
    {
        const char *why;
        QByteArray bytes;
        // Text the error must contain: the file's name when the file cannot be read at all, the
        // column's name when one is lacking. The second file has only IDESQUEMA, and the error is
        // expected to name CDOPERADORLOGIN.
        const char *expected;
    };
    const Case cases[] = {
        {"a corrupt file", QByteArrayLiteral("isto não é um pacote de dados"), "PARAMETROSVEK.CDS"},
        {"a file missing a column",
         QByteArrayLiteral(
             "<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
             "<FIELD attrname=\"IDESQUEMA\" fieldtype=\"string\" WIDTH=\"10\"/>"
             "</FIELDS></METADATA><ROWDATA><ROW IDESQUEMA=\"1\"/></ROWDATA></DATAPACKET>"),
         "CDOPERADORLOGIN"},
    };
    for (const Case &c : cases) {
        writeContextBytes(c.bytes);
        // Set only by the body, so it stays false when the call ends before the screen is shown.
        bool shown = false;
        const QString error = openScreen({}, [&](TfrmJuntarMesa &) { shown = true; });
        EXPECT_FALSE(shown) << c.why;
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.expected)))
            << c.why << ": " << error.toStdString();
        // The failure comes in the middle of the opening, so what was already built has to be
        // undone on the error path as well.
        EXPECT_EQ(frmJuntarMesa, nullptr);
        EXPECT_EQ(rdmJuntarMesa, nullptr);
        EXPECT_FALSE(FormCriado);
        EXPECT_FALSE(HourglassShown()) << "the cursor is given back even after an error";
    }
}

TEST_P(ScreenEntry, ASecondActivationSetsTheTitleAgainWithoutReloading)
{
    openScreen(QStringLiteral("5"), [&](TfrmJuntarMesa &form) {
        // A third table is added behind the screen's back. If the activation loaded the list
        // again, the count below would be 3 instead of 2.
        StoreBuilder(db()).mesaOcupada(QStringLiteral("03"));
        // Spoiling the title first proves that the activation writes it, rather than the text
        // merely being left from the opening.
        form.lblCabec->setText(QStringLiteral("x"));
        QEvent activate(QEvent::WindowActivate);
        // sendEvent delivers the event before it returns, so the effects can be checked on the
        // next line without running the event loop.
        QCoreApplication::sendEvent(&form, &activate);
        EXPECT_EQ(form.lblCabec->text(), QStringLiteral("Adicionar Mesa ao Agrupamento 5"));
        EXPECT_EQ(tablesOf(form.cdsMesaVen).size(), 2) << "the list is loaded once per screen";
    });
}

TEST_P(ScreenEntry, AFailedFirstLoadShowsItsErrorAndLeavesTheScreenOpen)
{
    // With LOJA renamed, the query for the tables fails although the connection works. The name is
    // put back at the end of the test.
    db().exec(QStringLiteral("ALTER TABLE LOJA RENAME TO LOJA_AUSENTE"));
    bool open = false;
    openScreen({}, [&](TfrmJuntarMesa &form) {
        // Noted inside the body because the form is gone by the time the result is checked.
        open = form.isVisible();
        EXPECT_TRUE(tablesOf(form.cdsMesaVen).isEmpty());
        // The flag is set even though the load failed, so it says that the first load was
        // attempted, not that the list has rows.
        EXPECT_TRUE(MesasCarregadas);
    });
    EXPECT_TRUE(open);
    // An ASSERT, because first() below must not be called on an empty list.
    ASSERT_EQ(recorder().messages().size(), 1);
    EXPECT_EQ(recorder().messages().first().tipo, tmBloqueio);
    EXPECT_EQ(recorder().messages().first().idEsquema, QStringLiteral("7"));
    db().exec(QStringLiteral("ALTER TABLE LOJA_AUSENTE RENAME TO LOJA"));
}

INSTANTIATE_TEST_SUITE_P(Engines, ScreenEntry, ::testing::ValuesIn(serverEngines()), engineName);

// A loopback port that takes every connection and closes it at once, as a server that is going
// down does, and counts them.
class ClosingServer
{
public:
    ClosingServer() : m_listener(16)
    {
        // Started in the constructor's body, when the listener, the counter and the stop flag
        // already exist. A thread started earlier could use them before they were initialised.
        m_thread = std::thread([this] { serve(); });
    }
    ~ClosingServer()
    {
        // The flag goes first and the join second; in the other order the join would wait for a
        // loop that nobody ends. The join also keeps the listener alive until the thread has
        // finished with it.
        m_stop = true;
        m_thread.join();
    }

    QString connectionString() const
    {
        // Both values are given to one arg() call, which fills them in a single pass, so a "%1"
        // inside the password would not be taken for a placeholder.
        return QStringLiteral("Provider=PostgreSQL;Host=127.0.0.1;Port=%1;Database=postgres;"
                              "User ID=caixa;Password=%2;Connect Timeout=5")
            .arg(QString::number(m_listener.port()), kWrongPassword);
    }
    int accepted() const { return m_accepted.load(); }

private:
    void serve()
    {
        pollfd waiting {m_listener.socket(), POLLIN, 0};
        while (!m_stop) {
            // The wait is limited to 20 ms so that the loop looks at the stop flag regularly.
            // Blocking in accept() instead would hang the destructor when no more clients come.
            if (::poll(&waiting, 1, 20) <= 0)
                continue;
            const int client = ::accept(m_listener.socket(), nullptr, nullptr);
            if (client < 0)
                continue;
            // Counted before the socket is closed: a client that has seen its connection drop will
            // find itself already in the count.
            ++m_accepted;
            ::close(client);
        }
    }

    LoopbackListener m_listener;
    std::atomic<int> m_accepted {0};
    std::atomic<bool> m_stop {false};
    std::thread m_thread;
};

using FirstConnection = ScreenTest;

// The screen connects while it is built. A server that cannot be reached ends the call with the
// connection's error, tried once: the wait for a dead server is not paid twice.
TEST_P(FirstConnection, AServerThatCannotBeReachedEndsTheOpeningAfterOneTry)
{
    ClosingServer server;
    {
        // Measures what one failed try costs. The client library may open more than one socket per
        // try, so the number is taken from a direct connection instead of being assumed to be 1.
        AdoConnection direct(QStringLiteral("PostgreSQL"));
        direct.setConnectionString(server.connectionString());
        EXPECT_THROW(direct.setConnected(true), DatabaseError);
    }
    const int oneTry = server.accepted();
    // With a count of 0 the comparison at the end would prove nothing.
    ASSERT_GT(oneTry, 0);
    // The variable holds for the whole process, so it is saved here and put back straight after
    // the call, ahead of the checks, for the tests that run later.
    const QByteArray kept = qgetenv("JUNTAMESA_CONEXAO");
    qputenv("JUNTAMESA_CONEXAO", server.connectionString().toUtf8());

    bool shown = false;
    const QString error = openScreen({}, [&](TfrmJuntarMesa &) { shown = true; });
    qputenv("JUNTAMESA_CONEXAO", kept);

    EXPECT_FALSE(shown);
    EXPECT_TRUE(error.contains(QStringLiteral("conexão com o banco de dados")))
        << error.toStdString();
    // The host may show or log this text, so the password from the connection string must not be
    // in it.
    EXPECT_FALSE(error.contains(kWrongPassword)) << error.toStdString();
    // The counter keeps running across both parts. If the direct try took 2 connections, the total
    // must now be 4; a second try by the screen would make it 6.
    EXPECT_EQ(server.accepted() - oneTry, oneTry) << "the opening connected more than once";
    EXPECT_EQ(frmJuntarMesa, nullptr);
    EXPECT_EQ(rdmJuntarMesa, nullptr);
    EXPECT_FALSE(HourglassShown()) << "the cursor is given back after the error";
}

// Runs for PostgreSQL only, as the connection string above names that provider and a network port.
INSTANTIATE_TEST_SUITE_P(Engines, FirstConnection, ::testing::Values(Engine::PostgreSQL),
                         engineName);

} // namespace
