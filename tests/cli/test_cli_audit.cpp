// Every group write and undo run from the command line leaves exactly one audit entry, naming
// the till and operator of the terminal context file beside the executable (or --operador) and
// what the write did; the command runs as a process from a folder of its own, as installed.
#include "CliProcess.h"
#include "DatabaseFixture.h"
#include "StoreBuilder.h"
#include "platform/ConnectionString.h"
#include "shared/fiscal/AuditOutbox.h"
#include "shared/terminal/TerminalContext.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>

using namespace juntamesa;
using namespace juntamesa::testing;

namespace {

// Drives the built command as a child process, with one run of the tests for each engine under
// test, and compares its exit status, its texts and the audit rows it leaves. SetUp prepares three
// occupied tables and a temporary folder with a copy of the program and its context file; run()
// starts that copy on the test's database and waits for it. Afterwards entries() reads the log
// table and outbox() opens the folder of entries that did not reach it. Tests about refused or
// waiting entries plant a trigger or keep an entry in the outbox before the run they check.
class CliAudit : public ::testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        m_db = std::make_unique<TestDatabase>(GetParam());
        JUNTAMESA_SKIP_UNLESS_AVAILABLE(*m_db);
        StoreBuilder(*m_db).mesasOcupadas({"01", "02", "03"});
        m_program = m_folder.filePath(QStringLiteral("juntamesa"));
        // The context file is looked up beside the executable, so the program is copied next to
        // the one written below; started from its build folder it would not find these values.
        // QFile::copy does not overwrite, which is no obstacle in a new temporary folder.
        ASSERT_TRUE(QFile::copy(cliProgram(), m_program));
        // Branch 0001, store 01, till 007 and operator 0042 come back in the rows that entry()
        // builds, so a change here must be made there and in the tests too. The accented name also
        // checks that the text survives the file, the process and the database.
        writeTerminalContext({QStringLiteral("1"), QStringLiteral("0042"),
                              QStringLiteral("João Conceição"), QStringLiteral("0001"),
                              QStringLiteral("01"), QStringLiteral("007")},
                             m_folder.filePath(QStringLiteral("PARAMETROSVEK.CDS")));
    }

    Outcome run(const QStringList &arguments)
    {
        QProcess process;
        // Starts from the parent's environment because setProcessEnvironment replaces the child's
        // whole environment: a set with the connection alone would drop the outbox setting and the
        // library paths the child may need.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("JUNTAMESA_CONEXAO"), m_db->connectionString());
        process.setProcessEnvironment(environment);
        process.start(m_program, arguments);
        return finishCli(process);
    }

    // Rows come back in the order they were logged, which the tests rely on when they compare
    // whole lists or index into them. The column order here must stay that of entry().
    QList<QStringList> entries()
    {
        return m_db->rows(QStringLiteral(
            "SELECT CDFILIAL, CDLOJA, CDCAIXA, CDOPERACAO, CDOPERADOR, NMOPERADOR, DSMOTIVO, "
            "DSDETALHE FROM LOGCONTROLEACESSO ORDER BY NRSEQLOG"));
    }

    // The outbox of the test's database, which the command shares (JUNTAMESA_AUDIT_OUTBOX).
    AuditOutbox outbox() const
    {
        // The folder follows from the connection string, and run() hands the same string to the
        // command, so both processes look at the same entries.
        return AuditOutbox(AuditOutbox::directoryFor(m_db->connectionString()));
    }

    std::unique_ptr<TestDatabase> m_db;
    // Deleted with its contents when the fixture is destroyed; googletest builds a new fixture for
    // each test, so no test sees another's program copy or context file.
    QTemporaryDir m_folder;
    QString m_program;
};

// Builds an expected row in the column order of entries(), with branch, store and till fixed to
// those of SetUp. The detail is a QString because some texts carry a group number known only at
// run time.
QStringList entry(const char *operation, const char *operatorCode, const char *operatorName,
                  const char *reason, const QString &detail)
{
    return {QStringLiteral("0001"),          QStringLiteral("01"),
            QStringLiteral("007"),           QString::fromUtf8(operation),
            QString::fromUtf8(operatorCode), QString::fromUtf8(operatorName),
            QString::fromUtf8(reason),       detail};
}

TEST_P(CliAudit, EachWriteLeavesOneEntryNamingWhatItDid)
{
    // 04 is not occupied: the new group writes 01 and 02 only, and its entry says so.
    StoreBuilder(*m_db).mesa(QStringLiteral("04"), QStringLiteral("L"));
    const Outcome created = run({QStringLiteral("setICriaJuncao"), QStringLiteral("0001"),
                                 QStringLiteral("01"), QStringLiteral("04_02_01_")});
    ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();
    // The number is read back rather than assumed; the query needs no filter because this is the
    // one group created so far.
    const QString group = m_db->scalar(QStringLiteral("SELECT NRJUNMESA FROM JUNCAOMESA"));
    const Outcome added = run({QStringLiteral("setInsereMesa"), QStringLiteral("0001"),
                               QStringLiteral("01"), group, QStringLiteral("03_")});
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    // Table 04 is still free, so the addition is refused with status 1. It must add no row: the
    // list below has three entries for four commands.
    const Outcome refused = run({QStringLiteral("setInsereMesa"), QStringLiteral("0001"),
                                 QStringLiteral("01"), group, QStringLiteral("04_")});
    EXPECT_EQ(refused.exitCode, 1);
    // The option goes before the command name and replaces the operator of the context file. The
    // name is then expected empty, since João Conceição belongs to code 0042 and not to 0077.
    const Outcome undone = run({QStringLiteral("--operador"), QStringLiteral("0077"),
                                QStringLiteral("setDesfazJuncao"), QStringLiteral("0001"),
                                QStringLiteral("01"), group});
    ASSERT_EQ(undone.exitCode, 0) << undone.err.toStdString();

    // Comparing the whole list checks count, order and content together. Creation and addition
    // share the code AGR_MES and differ in the detail. The creation keeps the order typed, so
    // 04_02_01_ without 04 gives 02_01_, while the undo lists the freed tables in ascending order.
    EXPECT_EQ(entries(),
              (QList<QStringList> {
                  entry("AGR_MES", "0042", "João Conceição", "Agrupamento de mesa.",
                        QStringLiteral("Mesas agrupadas: 02_01_")),
                  entry("AGR_MES", "0042", "João Conceição", "Agrupamento de mesa.",
                        QStringLiteral("No agrupamento nº %1 foram adicionadas as mesas nº 03_.")
                            .arg(group)),
                  entry("DES_MES", "0077", "", "Desfazimento de agrupamento de mesa.",
                        QStringLiteral("Agrupamento desfeito nº %1, mesas liberadas: 01, 02, 03.")
                            .arg(group))}));
    EXPECT_TRUE(outbox().isEmpty());
    EXPECT_TRUE(outbox().setAsideEntries().isEmpty());
}

// juntamesa setRetiraMesa: one entry for each table taken out, none for a refusal; the last
// take-out but one undoes the party.
TEST_P(CliAudit, TakingTablesOutLeavesOneEntryEach)
{
    // The first group here gets number 1, which the lambda and the expected texts below write out
    // literally.
    ASSERT_EQ(run({QStringLiteral("setICriaJuncao"), QStringLiteral("0001"), QStringLiteral("01"),
                   QStringLiteral("03_02_01_")})
                  .exitCode,
              0);
    const auto takeOut = [this](const char *table) {
        return run({QStringLiteral("setRetiraMesa"), QStringLiteral("0001"), QStringLiteral("01"),
                    QStringLiteral("1"), QString::fromLatin1(table)});
    };
    const Outcome first = takeOut("02");
    EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_EQ(first.out, QStringLiteral("Mesa 02 retirada do agrupamento 1.\n"));
    // Table 02 has just left the group, so the same command now fails; its text goes to stderr and
    // no row is logged for it.
    const Outcome refused = takeOut("02");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err,
              QStringLiteral("A mesa 02 não está no agrupamento 1. Nada foi gravado.\n"));
    // The group holds 01 and 03 by now. Taking 01 out would leave 03 alone, so the group is undone
    // and both tables are freed, which stdout tells in a second line.
    const Outcome last = takeOut("01");
    EXPECT_EQ(last.exitCode, 0) << last.err.toStdString();
    EXPECT_EQ(last.out,
              QStringLiteral("Mesa 01 retirada do agrupamento 1.\nAgrupamento 1 "
                             "desfeito, mesas liberadas: 01, 03.\n"));
    // Zero rows means the membership of 03 went as well, although no command named that table.
    EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM MESAJUNCAO")), QStringLiteral("0"));

    const QList<QStringList> all = entries();
    // An ASSERT, because indexing past the end of a QList is not allowed. The three rows are the
    // creation, which is not compared here, and the two accepted take-outs.
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[1],
              entry("RET_MES", "0042", "João Conceição", "Retirada de mesa do agrupamento.",
                    QStringLiteral("Mesa 02 retirada do agrupamento nº 1, mesas "
                                   "liberadas: 02.")));
    // The take-out that ends the group is still logged as RET_MES, with no DES_MES row beside it;
    // the freed tables 01 and 03 are what show that the group ended.
    EXPECT_EQ(all[2],
              entry("RET_MES", "0042", "João Conceição", "Retirada de mesa do agrupamento.",
                    QStringLiteral("Mesa 01 retirada do agrupamento nº 1, mesas "
                                   "liberadas: 01, 03.")));
}

// An entry the log always refuses (a trigger) is set aside with the database's reason at the next
// drain, and the entries behind it are written; `juntamesa audit` lists both states.
TEST_P(CliAudit, ARefusedEntryIsSetAsideAndNeverBlocksTheOthers)
{
    // SQLite takes the trigger's body inline, while PostgreSQL needs a separate function. Both
    // raise the same words, which the test later looks for in the stored reason, and both let
    // other operation codes through. In PostgreSQL the RETURN NEW matters: a BEFORE row trigger
    // that returns null silently skips the insert.
    if (GetParam() == Engine::SQLite) {
        m_db->exec(QStringLiteral("CREATE TRIGGER recusa BEFORE INSERT ON LOGCONTROLEACESSO WHEN "
                                  "NEW.CDOPERACAO = 'RECUSA' BEGIN SELECT RAISE(ABORT, "
                                  "'registro recusado'); END"));
    } else {
        m_db->exec(QStringLiteral(
            "CREATE OR REPLACE FUNCTION recusa() RETURNS trigger AS $$ BEGIN IF "
            "NEW.CDOPERACAO = 'RECUSA' THEN RAISE EXCEPTION 'registro recusado'; END IF; "
            "RETURN NEW; END $$ LANGUAGE plpgsql"));
        m_db->exec(QStringLiteral("CREATE TRIGGER recusa BEFORE INSERT ON LOGCONTROLEACESSO FOR "
                                  "EACH ROW EXECUTE FUNCTION recusa()"));
    }
    // Each entry gets its own operation id and a time in the past, so that the two kept below have
    // a definite age order.
    const auto kept = [](const char *operation, const char *detail, int minutesAgo) {
        PendingAuditEntry entry;
        entry.DTHRLOG = QDateTime::currentDateTime().addSecs(-60 * minutesAgo);
        entry.CDFILIAL = QStringLiteral("0001");
        entry.CDLOJA = QStringLiteral("01");
        entry.CDOPERACAO = QString::fromLatin1(operation);
        entry.DSDETALHE = QString::fromLatin1(detail);
        entry.operationId = QUuid::createUuid();
        return entry;
    };
    // The entry to be refused is the older one, two minutes against one, so it stands ahead of the
    // good entry and would hold it back if a refusal stopped the drain.
    outbox().keep(kept("RECUSA", "recusado", 2));
    outbox().keep(kept("AGR_MES", "guardado", 1));
    // Both entries are still counted as waiting, so at this point neither has been written or set
    // aside.
    const Outcome waiting = run({QStringLiteral("audit")});
    EXPECT_EQ(waiting.exitCode, 0);
    EXPECT_TRUE(waiting.out.startsWith(QStringLiteral("Aguardando o banco de dados: 2\n")))
        << waiting.out.toStdString();

    ASSERT_EQ(run({QStringLiteral("setICriaJuncao"), QStringLiteral("0001"), QStringLiteral("01"),
                   QStringLiteral("02_01_")})
                  .exitCode,
              0);
    // The kept entry comes before the command's own, so the outbox was drained first and the log
    // keeps the order of events. The refused one is absent.
    EXPECT_EQ(m_db->rows(QStringLiteral("SELECT DSDETALHE FROM LOGCONTROLEACESSO ORDER BY "
                                        "NRSEQLOG")),
              (QList<QStringList> {{QStringLiteral("guardado")},
                                   {QStringLiteral("Mesas agrupadas: 02_01_")}}));
    EXPECT_TRUE(outbox().isEmpty());
    const auto aside = outbox().setAsideEntries();
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(aside.first().first.DSDETALHE, QStringLiteral("recusado"));
    // Looks for the trigger's words inside the reason, since the database or driver may put text
    // of its own around them.
    EXPECT_TRUE(aside.first().second.contains(QStringLiteral("registro recusado")))
        << aside.first().second.toStdString();
    // Of the two entries kept, one was written and one set aside, hence 0 waiting and 1 refused.
    const Outcome listed = run({QStringLiteral("audit")});
    EXPECT_TRUE(listed.out.contains(QStringLiteral(
        "Aguardando o banco de dados: 0\nRecusados pelo banco de dados (não serão gravados): 1\n")))
        << listed.out.toStdString();
    EXPECT_TRUE(listed.out.contains(QStringLiteral("RECUSA recusado")));
    EXPECT_TRUE(listed.out.contains(QStringLiteral("motivo: ")));
}

// An undo whose own entry the log refuses for what it holds: the undo is done, stderr says the
// database refused the entry and that it will not be written (not that it waits), and
// `juntamesa audit` lists it as set aside.
TEST_P(CliAudit, AnUndosEntryRefusedForWhatItHoldsIsToldAsSetAside)
{
    ASSERT_EQ(run({QStringLiteral("setICriaJuncao"), QStringLiteral("0001"), QStringLiteral("01"),
                   QStringLiteral("02_01_")})
                  .exitCode,
              0);
    if (GetParam() == Engine::SQLite) {
        m_db->exec(
            QStringLiteral("CREATE TRIGGER recusa_undo BEFORE INSERT ON LOGCONTROLEACESSO WHEN "
                           "NEW.CDOPERACAO = 'DES_MES' BEGIN SELECT RAISE(ABORT, "
                           "'registro recusado'); END"));
    } else {
        m_db->exec(QStringLiteral(
            "CREATE OR REPLACE FUNCTION recusa_undo() RETURNS trigger AS $$ BEGIN IF "
            "NEW.CDOPERACAO = 'DES_MES' THEN RAISE EXCEPTION 'registro recusado'; END IF; "
            "RETURN NEW; END $$ LANGUAGE plpgsql"));
        m_db->exec(
            QStringLiteral("CREATE TRIGGER recusa_undo BEFORE INSERT ON LOGCONTROLEACESSO FOR "
                           "EACH ROW EXECUTE FUNCTION recusa_undo()"));
    }
    // Status 0 and the usual stdout text: the refused audit entry neither rolls the undo back nor
    // makes the command fail, and is told on stderr alone.
    const Outcome undone = run({QStringLiteral("setDesfazJuncao"), QStringLiteral("0001"),
                                QStringLiteral("01"), QStringLiteral("1")});
    EXPECT_EQ(undone.exitCode, 0) << undone.err.toStdString();
    EXPECT_EQ(undone.out, QStringLiteral("Agrupamento 1 desfeito.\n"));
    EXPECT_TRUE(
        undone.err.startsWith(QStringLiteral("O banco de dados recusou o registro de auditoria (")))
        << undone.err.toStdString();
    EXPECT_TRUE(undone.err.contains(QStringLiteral("registro recusado")));
    EXPECT_TRUE(undone.err.contains(QStringLiteral("não será gravado")));
    EXPECT_FALSE(undone.err.contains(QStringLiteral("assim que o banco de dados responder")));
    EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM JUNCAOMESA")), QStringLiteral("0"));
    // The one row is the creation's AGR_MES entry, which the trigger lets through.
    EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM LOGCONTROLEACESSO")),
              QStringLiteral("1"));
    const Outcome listed = run({QStringLiteral("audit")});
    // On PostgreSQL the outbox of the shared database may hold other tests' entries set aside.
    const qsizetype aside = listed.out.indexOf(
        QStringLiteral("Recusados pelo banco de dados (não serão gravados): "));
    EXPECT_TRUE(listed.out.startsWith(QStringLiteral("Aguardando o banco de dados: 0\n")))
        << listed.out.toStdString();
    // The entry must come after the heading of refused entries, not among those waiting. indexOf
    // gives -1 for a missing text, so a missing entry fails here, but a missing heading would let
    // any position pass; the check that follows rules that out.
    EXPECT_GT(listed.out.indexOf(
                  QStringLiteral("DES_MES Agrupamento desfeito nº 1, mesas liberadas: 01, 02.")),
              aside)
        << listed.out.toStdString();
    EXPECT_GE(aside, 0);
    // Left in place, the trigger would refuse the undo entries of later tests on a shared server
    // database. The checks since its creation are EXPECTs, which carry on after a failure, so this
    // line is still reached. PostgreSQL needs the table's name to drop a trigger; SQLite does not
    // accept it.
    m_db->exec(GetParam() == Engine::SQLite
                   ? QStringLiteral("DROP TRIGGER recusa_undo")
                   : QStringLiteral("DROP TRIGGER recusa_undo ON LOGCONTROLEACESSO"));
}

// The same database reached by a string with its keys in another order, a wait limit written out
// and (SQLite) a relative path: an entry kept under one is written by a command run with the other.
TEST_P(CliAudit, AnyStringThatReachesTheDatabaseDrainsItsEntries)
{
    QList<ConnectionString::Entry> entries
        = ConnectionString::parse(m_db->connectionString()).entries();
    // Keys A=1;B=2 end up as Command Timeout=10;B=2;A=1: the same target, spelled differently.
    std::reverse(entries.begin(), entries.end());
    QString other = QStringLiteral("Command Timeout=10");
    for (const ConnectionString::Entry &entry : entries) {
        // A relative path holds only from this process's working folder, which is enough because
        // the rewritten string is used here alone; run() still passes the original one.
        const bool path = entry.key.compare(u"Data Source", Qt::CaseInsensitive) == 0;
        other += u';' + entry.key + u'='
            + (path ? QDir::current().relativeFilePath(entry.value) : entry.value);
    }
    // Checked first, because with two different folders the entry would be kept where the command
    // never looks, and the later checks would fail without showing why.
    ASSERT_EQ(AuditOutbox::directoryFor(other), outbox().directory()) << other.toStdString();

    PendingAuditEntry entry;
    entry.DTHRLOG = QDateTime::currentDateTime().addSecs(-60);
    entry.CDFILIAL = QStringLiteral("0001");
    entry.CDLOJA = QStringLiteral("01");
    entry.CDOPERACAO = QStringLiteral("AGR_MES");
    entry.DSDETALHE = QStringLiteral("guardado com outra conexão");
    entry.operationId = QUuid::createUuid();
    AuditOutbox(AuditOutbox::directoryFor(other)).keep(entry);
    ASSERT_EQ(run({QStringLiteral("setICriaJuncao"), QStringLiteral("0001"), QStringLiteral("01"),
                   QStringLiteral("02_01_")})
                  .exitCode,
              0);
    // The entry kept under the other spelling is written first, then the command's own.
    EXPECT_EQ(m_db->rows(QStringLiteral("SELECT DSDETALHE FROM LOGCONTROLEACESSO ORDER BY "
                                        "NRSEQLOG")),
              (QList<QStringList> {{QStringLiteral("guardado com outra conexão")},
                                   {QStringLiteral("Mesas agrupadas: 02_01_")}}));
    EXPECT_TRUE(outbox().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, CliAudit, ::testing::ValuesIn(serverEngines()), engineName);

} // namespace
