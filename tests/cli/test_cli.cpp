// The juntamesa command line run as integrators run it: a process with the connection string in
// JUNTAMESA_CONEXAO, its output on stdout, errors on stderr and the exit status.
#include "BadConnections.h"
#include "CliProcess.h"
#include "DatabaseFixture.h"
#include "HostileValues.h"
#include "StoreBuilder.h"
#include "db/DbSchema.h"
#include "platform/DataPacketFile.h"
#include "platform/DatabaseError.h"

#include <QScopeGuard>

using namespace juntamesa;
using namespace juntamesa::testing;

namespace {

// Gives each test a store with three occupied tables, "01", "02" and the non-ASCII "Ç1", and no
// group, then runs the command line against that same database. A test can so compare what the
// process printed with the rows it left behind.
class Cli : public ::testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        m_db = std::make_unique<TestDatabase>(GetParam());
        JUNTAMESA_SKIP_UNLESS_AVAILABLE(*m_db);
        // Later tests lean on these values: the usage test reads back the seat "01" of table "01",
        // and the advance on "VÇ1" is what getAdiantamento finds for table "Ç1".
        StoreBuilder(*m_db)
            .loja()
            .mesaOcupada(QStringLiteral("01"), 2, {QStringLiteral("01")})
            .mesaOcupada(QStringLiteral("02"))
            .mesaOcupada(QStringLiteral("\u00C71"))
            .adiantamento(QStringLiteral("V\u00C71"));
    }

    Outcome run(const QStringList &arguments)
    {
        return runCli(arguments, m_db->connectionString());
    }

    // Sorted by group and then table, so that comparing whole lists does not hang on the order in
    // which an engine returns rows.
    QList<QStringList> members()
    {
        return m_db->rows(QStringLiteral("SELECT NRJUNMESA, NRMESA FROM MESAJUNCAO ORDER BY 1, 2"));
    }

    std::unique_ptr<TestDatabase> m_db;
};

// Exit status 2 is kept for a command line that cannot be run as given; an operation that was run
// and failed exits with 1. A script can tell the two apart, so a wrong argument must not reach the
// database and come back as 1.
TEST_P(Cli, UsageErrorsExitWithTwoAndTouchNothing)
{
    struct Case
    {
        const char *why;
        QStringList arguments;
    };
    // The numbers must be whole and in range: "5x" may not pass as 5, and 99999999999 is beyond
    // 2147483647, the largest 32-bit integer. Operation names are matched with regard to case, so
    // "getmesas" is unknown.
    const Case cases[] = {
        {"no arguments", {}},
        {"too few arguments", {QStringLiteral("getRetornaMesas"), QStringLiteral("0001")}},
        {"too many arguments",
         {QStringLiteral("getMesas"), QStringLiteral("0001"), QStringLiteral("01"),
          QStringLiteral("x")}},
        {"getAdiantamento short of the table",
         {QStringLiteral("getAdiantamento"), QStringLiteral("0001"), QStringLiteral("01")}},
        {"a seat that is no integer",
         {QStringLiteral("setNrLugarMesa"), QStringLiteral("0001"), QStringLiteral("01"),
          QStringLiteral("V01"), QStringLiteral("1"), QStringLiteral("01"), QStringLiteral("5x")}},
        {"a seat past the integer range",
         {QStringLiteral("setNrLugarMesa"), QStringLiteral("0001"), QStringLiteral("01"),
          QStringLiteral("V01"), QStringLiteral("1"), QStringLiteral("01"),
          QStringLiteral("99999999999")}},
        {"a position that is no integer",
         {QStringLiteral("setNrPesMesaVen"), QStringLiteral("0001"), QStringLiteral("01"),
          QStringLiteral("01"), QStringLiteral("V01"), QStringLiteral("' OR 1=1")}},
        {"an unknown operation", {QStringLiteral("dropTables"), QStringLiteral("0001")}},
        {"an operation in the wrong case",
         {QStringLiteral("getmesas"), QStringLiteral("0001"), QStringLiteral("01")}},
        {"an unknown format",
         {QStringLiteral("--format"), QStringLiteral("json"), QStringLiteral("getMesas"),
          QStringLiteral("0001"), QStringLiteral("01")}},
        {"a format without an operation", {QStringLiteral("--format"), QStringLiteral("table")}},
        {"an unknown db command", {QStringLiteral("db"), QStringLiteral("drop")}},
    };
    for (const Case &c : cases) {
        const Outcome outcome = run(c.arguments);
        EXPECT_EQ(outcome.exitCode, 2) << c.why;
        EXPECT_TRUE(outcome.out.isEmpty()) << c.why;
        EXPECT_FALSE(outcome.err.isEmpty()) << c.why;
    }
    // The seat the fixture stored must still stand after all the cases, two of which tried to set
    // one.
    EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT NRLUGARMESA FROM ITCOMANDAVEN")),
              QStringLiteral("01"));
}

TEST_P(Cli, AReadPrintsADataPacketThatReadsBack)
{
    const Outcome outcome
        = run({QStringLiteral("getRetornaMesas"), QStringLiteral("0001"), QStringLiteral("01")});
    // Stops here on a failure, since there would be no packet to parse below.
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.isEmpty());
    const DataPacket packet = readDataPacket(outcome.out.toUtf8(), QStringLiteral("stdout"));
    // Fatal as well, because row 2 is read below and exists only when all three tables came back.
    ASSERT_EQ(packet.rowCount(), 3);
    const int column = packet.fieldIndex(QStringLiteral("NRMESA"));
    EXPECT_EQ(fieldText(packet.value(0, column)), QStringLiteral("01"));
    EXPECT_EQ(fieldText(packet.value(2, column)), QStringLiteral("\u00C71"))
        << "a non-ASCII table number survives the output";
}

TEST_P(Cli, AUsageErrorNamesWhatWasWrong)
{
    struct Case
    {
        QStringList arguments;
        const char *named;
    };
    // Several cases hold a second mistake and fix which one is reported: "--format=json getMesas"
    // also lacks the operation's arguments, yet the message has to be about the format. In the
    // count message the first number is what the operation takes and the last is what it was
    // given, here 2 and 1.
    const Case cases[] = {
        {{QStringLiteral("dropTables"), QStringLiteral("0001")},
         "operação desconhecida: dropTables"},
        {{QStringLiteral("getRetornaMesas"), QStringLiteral("0001")},
         "getRetornaMesas leva 2 argumento(s) (CDFILIAL CDLOJA), não 1"},
        {{QStringLiteral("--formato"), QStringLiteral("table"), QStringLiteral("getMesas")},
         "opção desconhecida: --formato"},
        {{QStringLiteral("-x"), QStringLiteral("getMesas")}, "opção desconhecida: -x"},
        {{QStringLiteral("getMesas"), QStringLiteral("0001"), QStringLiteral("01"),
          QStringLiteral("--format")},
         "falta o valor de --format"},
        {{QStringLiteral("--format=json"), QStringLiteral("getMesas")},
         "formato desconhecido: json"},
        {{QStringLiteral("--version=2")}, "--version não leva valor"},
        {{QStringLiteral("--format"), QStringLiteral("table")}, "falta a operação"},
        {{QStringLiteral("--code-page"), QStringLiteral("windows-1251"), QStringLiteral("getMesas"),
          QStringLiteral("0001"), QStringLiteral("01")},
         "--code-page serve só para packet"},
    };
    for (const Case &c : cases) {
        const Outcome outcome = run(c.arguments);
        EXPECT_EQ(outcome.exitCode, 2) << c.named;
        EXPECT_TRUE(outcome.out.isEmpty()) << c.named;
        // Compares only the start, so more text may follow the message. The expected texts hold
        // accented letters, hence fromUtf8 and not fromLatin1.
        EXPECT_TRUE(
            outcome.err.startsWith(QStringLiteral("juntamesa: ") + QString::fromUtf8(c.named)))
            << outcome.err.toStdString();
    }
}

TEST_P(Cli, OptionsStandBeforeOrAfterTheOperationInEitherForm)
{
    const QStringList operation
        = {QStringLiteral("getRetornaMesas"), QStringLiteral("0001"), QStringLiteral("01")};
    // Both spellings, "--format table" and "--format=table", stand before and after the operation,
    // and the last form puts the option between the operation's name and its arguments.
    const QStringList forms[] = {
        QStringList {QStringLiteral("--format"), QStringLiteral("table")} + operation,
        QStringList {QStringLiteral("--format=table")} + operation,
        operation + QStringList {QStringLiteral("--format"), QStringLiteral("table")},
        operation + QStringList {QStringLiteral("--format=table")},
        QStringList {QStringLiteral("getRetornaMesas"), QStringLiteral("--format=table"),
                     QStringLiteral("0001"), QStringLiteral("01")},
    };
    for (const QStringList &form : forms) {
        const Outcome outcome = run(form);
        EXPECT_EQ(outcome.exitCode, 0)
            << form.join(u' ').toStdString() << outcome.err.toStdString();
        EXPECT_TRUE(outcome.out.contains(QStringLiteral("Mesa \u00C71")))
            << form.join(u' ').toStdString();
        // An option that was accepted but ignored would also exit with 0; the absence of the
        // packet's own text shows that the format was really changed.
        EXPECT_FALSE(outcome.out.contains(QStringLiteral("DATAPACKET")))
            << form.join(u' ').toStdString();
    }
    // After "--" nothing is an option: "--format" is then an argument too many.
    const Outcome ended
        = run(operation + QStringList {QStringLiteral("--"), QStringLiteral("--format")});
    EXPECT_EQ(ended.exitCode, 2);
    // The count shows that "--" itself is not an argument: the operation's two and "--format" make
    // 3.
    EXPECT_TRUE(ended.err.contains(QStringLiteral("não 3"))) << ended.err.toStdString();
}

TEST_P(Cli, HelpAndVersionInEveryFormGoToStandardOutput)
{
    for (const QString &option :
         {QStringLiteral("-h"), QStringLiteral("--help"), QStringLiteral("--version")}) {
        const Outcome outcome = run({option});
        EXPECT_EQ(outcome.exitCode, 0) << option.toStdString();
        EXPECT_FALSE(outcome.out.isEmpty()) << option.toStdString();
        EXPECT_TRUE(outcome.err.isEmpty()) << option.toStdString();
    }
    // Help wins over the argument check: getMesas stands here without its arguments, and the help
    // text must still come out instead of a usage error.
    EXPECT_TRUE(run({QStringLiteral("getMesas"), QStringLiteral("-h")})
                    .out.contains(QStringLiteral("Código de saída")));
}

TEST_P(Cli, TheTableFormatShowsTheRowsForPeople)
{
    const Outcome outcome
        = run({QStringLiteral("--format"), QStringLiteral("table"),
               QStringLiteral("getRetornaMesas"), QStringLiteral("0001"), QStringLiteral("01")});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.out.contains(QStringLiteral("NRMESA")));
    EXPECT_TRUE(outcome.out.contains(QStringLiteral("Mesa \u00C71")));
    EXPECT_FALSE(outcome.out.contains(QStringLiteral("DATAPACKET")));
}

// A name holding a window title, a colour and a carriage return reaches the terminal escaped.
TEST_P(Cli, TheTableFormatShowsControlCharactersEscaped)
{
    // Each hex escape ends where it should because the character after it is no hex digit. The
    // name itself ends in one backslash, which the expected text below needs.
    m_db->exec(QStringLiteral("UPDATE MESA SET NMMESA = 'A\x1b]0;t\x07\rB\x1b[31m\\' "
                              "WHERE NRMESA = '02'"));
    const Outcome outcome
        = run({QStringLiteral("--format"), QStringLiteral("table"),
               QStringLiteral("getRetornaMesas"), QStringLiteral("0001"), QStringLiteral("01")});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    // In this raw string the escapes are plain characters: ESC becomes \x1b, BEL \x07 and the
    // carriage return \x0d, always with two digits. The name's own backslash comes out doubled, so
    // that a name holding the text \x1b can be told from one holding a real ESC.
    EXPECT_TRUE(outcome.out.contains(QStringLiteral(R"(A\x1b]0;t\x07\x0dB\x1b[31m\\)")))
        << outcome.out.toStdString();
    // The line feed that ends a row is the one control character the output may hold; this also
    // covers the headings and the other rows.
    for (const QChar c : outcome.out)
        EXPECT_TRUE(c == u'\n' || c.category() != QChar::Other_Control) << int(c.unicode());
}

TEST_P(Cli, AWritePrintsNothingAndWrites)
{
    // The table list closes each number with an underscore. It gives "02" before "01", but
    // members() sorts, so "01" is expected first; the group gets number 1 because the store had
    // none.
    const Outcome outcome = run({QStringLiteral("setICriaJuncao"), QStringLiteral("0001"),
                                 QStringLiteral("01"), QStringLiteral("02_01_")});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.out.isEmpty());
    EXPECT_TRUE(outcome.err.isEmpty());
    EXPECT_EQ(members(),
              (QList<QStringList> {{QStringLiteral("1"), QStringLiteral("01")},
                                   {QStringLiteral("1"), QStringLiteral("02")}}));
}

// The argument is the terminal's text; the table number goes to the query in the code page.
TEST_P(Cli, AdvancePaymentPrintsSOrN)
{
    struct Case
    {
        QString table;
        const char *expected;
    };
    // Both tables are occupied but only "Ç1" has an advance. A "Ç" converted wrongly on its way to
    // the query would match nothing and turn the expected S into N.
    const Case cases[] = {{QStringLiteral("\u00C71"), "S\n"}, {QStringLiteral("01"), "N\n"}};
    for (const Case &c : cases) {
        const Outcome outcome = run({QStringLiteral("getAdiantamento"), QStringLiteral("0001"),
                                     QStringLiteral("01"), c.table});
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
        EXPECT_EQ(outcome.out, QString::fromLatin1(c.expected)) << c.table.toStdString();
    }
}

TEST_P(Cli, AnErrorTextGoesToStderrWithExitOne)
{
    // The group counter already stands at 9999999999, so the next number would be 10000000000, one
    // digit longer. The operation has to stop at that limit instead of storing a number that does
    // not fit.
    m_db->exec(
        QStringLiteral("INSERT INTO VEKPROXCODIGO (CDFILIAL, CDLOJA, CDCONTADOR, NRULTCODIGO) "
                       "VALUES ('0001', '01', 'NRJUNMESA', 9999999999)"));
    const Outcome outcome = run({QStringLiteral("setICriaJuncao"), QStringLiteral("0001"),
                                 QStringLiteral("01"), QStringLiteral("01_")});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.out.isEmpty());
    EXPECT_TRUE(outcome.err.contains(QStringLiteral("limite"))) << outcome.err.toStdString();
    // The failure over the number must leave no members of a half-made group behind.
    EXPECT_TRUE(members().isEmpty());
}

// A process argument cannot hold a NUL, and one argument is at most 128 KiB on Linux.
bool passesAsAnArgument(const HostileValue &hostile)
{
    // size() counts UTF-16 units while the system's limit is in bytes, so the bound is half of 128
    // Ki: 65535 characters of two UTF-8 bytes each make 131070 bytes, just under 131072.
    return !hostile.value.contains(QChar(u'\0')) && hostile.value.size() < 64 * 1024;
}

TEST_P(Cli, HostileArgumentsReadNothingJoinNothingAndFindNoAdvance)
{
    // After "--" every value reaches the operation, also one that starts with "-" or is "--".
    const QString end = QStringLiteral("--");
    for (const HostileValue &hostile : hostileValues()) {
        if (!passesAsAnArgument(hostile))
            continue;
        // The value stands where the branch goes. No such branch exists in the store, so a read
        // that is accepted must find no rows.
        const Outcome read
            = run({QStringLiteral("getMesas"), end, hostile.value, QStringLiteral("01")});
        // A value may be refused by the operation with 1, but 2 would mean that it was taken for
        // an option or a wrong count, and -1 that the process crashed or hung.
        ASSERT_TRUE(read.exitCode == 0 || read.exitCode == 1) << hostile.name;
        if (read.exitCode == 0)
            EXPECT_EQ(readDataPacket(read.out.toUtf8()).rowCount(), 0) << hostile.name;
        else
            EXPECT_FALSE(read.err.isEmpty()) << hostile.name;

        // Here the value is the table list, added to group 5, which the fixture never made.
        // Whatever the list holds, then, nothing may be joined, and checking inside the loop names
        // the value that did it.
        const Outcome write = run({QStringLiteral("setInsereMesa"), end, QStringLiteral("0001"),
                                   QStringLiteral("01"), QStringLiteral("5"), hostile.value});
        EXPECT_TRUE(write.exitCode == 0 || write.exitCode == 1) << hostile.name;
        EXPECT_TRUE(members().isEmpty()) << hostile.name;

        // The store does hold an advance, on another table. A value that worked its way into the
        // query as a condition true for every row would find that one and print S, so only a plain
        // N with exit 0 passes.
        const Outcome advance = run({QStringLiteral("getAdiantamento"), end, QStringLiteral("0001"),
                                     QStringLiteral("01"), hostile.value});
        EXPECT_EQ(advance.exitCode, 0) << hostile.name;
        EXPECT_EQ(advance.out, QStringLiteral("N\n")) << hostile.name;
    }
}

// Not run per engine, as the connection strings come from badConnections() and not from a test
// database; it needs the PostgreSQL server that JUNTAMESA_TEST_PG names.
TEST(CliConnection, AConnectionThatFailsExitsOneWithoutThePassword)
{
    if (qEnvironmentVariable("JUNTAMESA_TEST_PG").isEmpty())
        GTEST_SKIP() << "JUNTAMESA_TEST_PG is not set: no PostgreSQL server";
    for (const BadConnection &bad : badConnections()) {
        // One operation prints a packet and the other a single letter. The second matters because
        // N is a valid answer: a database that could not be reached must not look like a table
        // without an advance.
        for (const QStringList &arguments :
             {QStringList {QStringLiteral("getMesas"), QStringLiteral("0001"),
                           QStringLiteral("01")},
              QStringList {QStringLiteral("getAdiantamento"), QStringLiteral("0001"),
                           QStringLiteral("01"), QStringLiteral("01")}}) {
            const Outcome outcome = runCli(arguments, bad.connectionString);
            EXPECT_EQ(outcome.exitCode, 1) << bad.name;
            EXPECT_TRUE(outcome.out.isEmpty()) << bad.name;
            // The message has to say what went wrong with the connection, but it must not repeat
            // the password from the connection string, since stderr often ends up in logs.
            EXPECT_TRUE(outcome.err.contains(bad.expectedFragment))
                << bad.name << ": " << outcome.err.toStdString();
            EXPECT_FALSE(outcome.err.contains(QStringLiteral("senha-errada")))
                << bad.name << ": " << outcome.err.toStdString();
        }
    }
}

// The same selection twice, an addition to a missing group, a table that does not exist: exit 1
// with the tables named, nothing written.
TEST_P(Cli, RefusedGroupWritesExitOneWithTheTablesAndWriteNothing)
{
    // Makes group 1 of tables "01" and "02", which the cases build on; if this fails they would
    // prove nothing, hence the fatal check.
    ASSERT_EQ(run({QStringLiteral("setICriaJuncao"), QStringLiteral("0001"), QStringLiteral("01"),
                   QStringLiteral("02_01_")})
                  .exitCode,
              0);
    const QList<QStringList> before = members();
    // The text in fault says what went wrong if the case fails. Each addition has a single thing
    // to refuse: "Ç1" is a free table sent to the missing group 99, while "77" is a missing table
    // sent to group 1, which exists.
    const struct
    {
        const char *fault;
        QStringList arguments;
        QString named;
    } cases[] = {
        {"the second run wrote an empty group",
         {QStringLiteral("setICriaJuncao"), QStringLiteral("0001"), QStringLiteral("01"),
          QStringLiteral("02_01_")},
         QStringLiteral("mesa 01: já está no agrupamento 1")},
        {"an addition to a missing group answered success",
         {QStringLiteral("setInsereMesa"), QStringLiteral("0001"), QStringLiteral("01"),
          QStringLiteral("99"), QStringLiteral("\u00C71_")},
         QStringLiteral("O agrupamento 99 não existe nesta loja")},
        {"one table listed twice was refused without naming it",
         {QStringLiteral("setICriaJuncao"), QStringLiteral("0001"), QStringLiteral("01"),
          QStringLiteral("\u00C71_\u00C71_")},
         QStringLiteral("A mesa \u00C71 está repetida na lista")},
        {"an addition of nothing answered success",
         {QStringLiteral("setInsereMesa"), QStringLiteral("0001"), QStringLiteral("01"),
          QStringLiteral("1"), QStringLiteral("77_")},
         QStringLiteral("mesa 77: não existe nesta loja")},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.fault);
        const Outcome outcome = run(testCase.arguments);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_TRUE(outcome.err.contains(testCase.named)) << outcome.err.toStdString();
        EXPECT_TRUE(outcome.out.isEmpty());
        // Compared after each case, so a write that slipped through is reported under the case
        // that made it.
        EXPECT_EQ(members(), before);
        // members() cannot show a group that has no tables, so the groups are counted on their
        // own: the one made at the start must remain the only one.
        EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM JUNCAOMESA")),
                  QStringLiteral("1"));
    }
}

// A database of an earlier release, or one that lost the index: "db init" brings back the
// operation-id columns and the indexes.
TEST_P(Cli, DbInitGivesAnOlderDatabaseWhatItLacks)
{
    if (GetParam() == Engine::Odbc)
        GTEST_SKIP() << "the schema is ours on SQLite and PostgreSQL";
    TestDatabase &db = *m_db;
    // The server engines share one database per run: leave it with our schema whole.
    const auto restore = qScopeGuard([&db] {
        // An exception leaving the guard's destructor would end the whole test program, so a
        // failed restore is reported as a test failure instead.
        try {
            createSchema(db.admin());
        } catch (const DatabaseError &e) {
            ADD_FAILURE() << e.what();
        }
    });
    // The indexes go before the columns because SQLite refuses to drop a column that an index
    // still uses.
    db.exec(QStringLiteral("DROP INDEX MESAJUNCAO_MESA"));
    db.exec(QStringLiteral("DROP INDEX LOGCONTROLEACESSO_OPERACAO"));
    db.exec(QStringLiteral("ALTER TABLE JUNCAOMESA DROP COLUMN OPERATIONID"));
    db.exec(QStringLiteral("ALTER TABLE LOGCONTROLEACESSO DROP COLUMN OPERATIONID"));

    // The tables still stand and hold the fixture's rows, so the command has to add what is
    // missing to them; creating absent tables would not be enough.
    const Outcome outcome = run({QStringLiteral("db"), QStringLiteral("init")});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    EXPECT_EQ(outcome.out, QStringLiteral("Esquema pronto.\n"));
    // Each engine lists its indexes in its own catalogue. PostgreSQL stores unquoted names in
    // lower case, so both queries raise the names to upper case before comparing, and the sorting
    // puts LOGCONTROLEACESSO_OPERACAO first on either engine.
    const QString indexes = GetParam() == Engine::SQLite
        ? QStringLiteral("SELECT UPPER(name) FROM sqlite_master WHERE type = 'index' AND "
                         "UPPER(name) IN ('MESAJUNCAO_MESA', 'LOGCONTROLEACESSO_OPERACAO') "
                         "ORDER BY 1")
        : QStringLiteral("SELECT UPPER(indexname) FROM pg_indexes WHERE UPPER(indexname) IN "
                         "('MESAJUNCAO_MESA', 'LOGCONTROLEACESSO_OPERACAO') ORDER BY 1");
    EXPECT_EQ(db.rows(indexes),
              (QList<QStringList> {{QStringLiteral("LOGCONTROLEACESSO_OPERACAO")},
                                   {QStringLiteral("MESAJUNCAO_MESA")}}));
    // The columns are back: writing them works.
    db.exec(QStringLiteral("UPDATE JUNCAOMESA SET OPERATIONID = NULL"));
    // The table may well be empty here: a statement naming a column that does not exist is refused
    // whether or not there are rows to change.
    db.exec(QStringLiteral("UPDATE LOGCONTROLEACESSO SET OPERATIONID = NULL"));
}

// Makes one copy of every Cli test for each engine, with the engine's name in the test's name; the
// CliConnection test stands outside this and runs once.
INSTANTIATE_TEST_SUITE_P(Engines, Cli, ::testing::ValuesIn(allEngines()), engineName);

} // namespace
