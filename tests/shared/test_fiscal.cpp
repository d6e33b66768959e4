/*
 * Checks the audit log from the call that writes an entry to the menu that lists it, against real
 * databases. An entry takes its time from a replaceable clock and its store from the terminal's
 * context file, then goes through the package's shared connection; if the database cannot take it,
 * it waits in an outbox on disk or is set aside. That connection, the clock, the context directory
 * and the environment variables are state of the whole process. Fixtures and helper objects
 * therefore set them up and put them back, and close the connection before the database behind it
 * changes.
 */
#include "DatabaseFixture.h"
#include "platform/DataPacketFile.h"
#include "platform/DatabaseError.h"
#include "shared/fiscal/AuditOutbox.h"
#include "shared/fiscal/FiscalClock.h"
#include "shared/fiscal/FiscalConnection.h"
#include "shared/fiscal/LogControleAcess.h"
#include "shared/fiscal_ui/FiscalServices.h"
#include "shared/fiscal_ui/RelFiscais.h"
#include "shared/terminal/TerminalContextPath.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace juntamesa;
using namespace juntamesa::testing;

namespace {

const QString F = QStringLiteral("0001");
// The same text as the password in Unreachable, so the failure tests can search error messages for
// it.
const QString Password = QStringLiteral("segredo-de-teste");
// A local port where no server is expected, so connecting fails quickly; the timeout bounds the
// wait if it does not.
const QString Unreachable = QStringLiteral(
    "Provider=PostgreSQL;Host=127.0.0.1;Port=1;Database=juntamesa;User ID=juntamesa;"
    "Password=segredo-de-teste;Connect Timeout=2");

// QApplication keeps references to argc and argv, so they are static and outlive this call. The
// application is made once and stays until the process ends, shared by the menu tests.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "test_fiscal";
    static char *argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

// PARAMETROSVEK.CDS with one row of the given columns, in a directory of the test's own.
class TerminalContext
{
public:
    TerminalContext()
    {
        // EXPECT, since the ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(m_dir.isValid());
        setTerminalContextDirectory(m_dir.path());
    }
    // Runs before m_dir deletes the directory, so the override does not outlive the folder it
    // names.
    ~TerminalContext() { setTerminalContextDirectory({}); }

    // Replaces the whole file: every pair becomes a text field of size 10 and a value at the same
    // position of the single row. Leaving a pair out gives a file without that column.
    void write(const QList<std::pair<QString, QString>> &columns)
    {
        QList<FieldDef> fields;
        QList<QVariant> row;
        for (const auto &[name, value] : columns) {
            fields.append({name, FieldType::String, 10});
            row.append(value);
        }
        DataPacket packet(fields);
        packet.appendRow(row);
        writeDataPacketFile(packet, terminalContextPath());
    }
    void store(const QString &filial, const QString &loja)
    {
        write({{QStringLiteral("CDFILIAL"), filial}, {QStringLiteral("CDLOJA"), loja}});
    }
    void remove() { QFile::remove(terminalContextPath()); }

private:
    QTemporaryDir m_dir;
};

// Points the package's connection string at an unreachable server for one test.
class UnreachableDatabase
{
public:
    UnreachableDatabase()
    {
        // The connection string is read when a connection is made, so a session still open would
        // go on using the previous database and never fail.
        closeFiscalConnection();
        qputenv("JUNTAMESA_CONEXAO", Unreachable.toUtf8());
    }
    ~UnreachableDatabase()
    {
        // Closed before the variable goes, so the next test starts with a new connection to its
        // own database.
        closeFiscalConnection();
        qunsetenv("JUNTAMESA_CONEXAO");
    }
};

// The fixed time given to entries, which lets the tests compare DTHRLOG and the menu's text
// exactly.
const QDateTime Stamp(QDate(2026, 12, 18), QTime(21, 30, 5));

// Writes through the LogControleAcess variable, as a caller of the package does. Everything but
// the detail and the branch is fixed, and the tests that compare whole rows rely on these values;
// the store is not an argument and comes from the context file.
void logGrouping(const QString &detalhe, const QString &filial = F)
{
    LogControleAcess(filial, QStringLiteral("005"), QStringLiteral("AGR_MES"),
                     QStringLiteral("OP7"), QStringLiteral("Maria José"), 42,
                     QStringLiteral("Junção de mesas"), detalhe);
}

QStringList details(const QList<AuditEntry> &entries)
{
    QStringList result;
    for (const AuditEntry &entry : entries)
        result.append(entry.DSDETALHE);
    return result;
}

// Runs a test on a database of its own with a fixed clock and a context file for branch 0001,
// store 01. Tests change the time through m_now and the store through m_context.
class Fiscal : public ::testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        m_db = std::make_unique<TestDatabase>(GetParam());
        JUNTAMESA_SKIP_UNLESS_AVAILABLE(*m_db);
        // The clock reads m_now at every call, so assigning m_now moves the time of later entries.
        setFiscalClock([this] { return m_now; });
        m_context.store(F, QStringLiteral("01"));
    }
    void TearDown() override
    {
        // The session is closed before its database goes away, and the clock is cleared because it
        // holds a pointer to this fixture.
        closeFiscalConnection();
        setFiscalClock({});
        m_db.reset();
    }

    TestDatabase &db() { return *m_db; }
    QList<QStringList> storedRows()
    {
        // Read through the test's own connection, in the order of the log's sequence number.
        return db().rows(QStringLiteral(
            "SELECT CDFILIAL, CDLOJA, CDCAIXA, CDOPERACAO, CDOPERADOR, NMOPERADOR, VRPARAMETRO, "
            "DSMOTIVO, DSDETALHE FROM LOGCONTROLEACESSO ORDER BY NRSEQLOG"));
    }

    QDateTime m_now = Stamp;
    TerminalContext m_context;

private:
    std::unique_ptr<TestDatabase> m_db;
};

TEST_P(Fiscal, StoresEveryArgumentWithTheClockAndTheContextStoreCommittedAtOnce)
{
    logGrouping(QStringLiteral("Mesas 01, 02 e 03"));

    // The test's own connection sees the row while the package's connection stays open.
    const QStringList expected = {F,
                                  QStringLiteral("01"),
                                  QStringLiteral("005"),
                                  QStringLiteral("AGR_MES"),
                                  QStringLiteral("OP7"),
                                  QStringLiteral("Maria José"),
                                  QStringLiteral("42"),
                                  QStringLiteral("Junção de mesas"),
                                  QStringLiteral("Mesas 01, 02 e 03")};
    // Comparing the whole list also proves that there is just one row.
    EXPECT_EQ(storedRows(), QList<QStringList> {expected});

    // Reading after the close shows that the entry outlived the session that wrote it.
    closeFiscalConnection();
    const QList<AuditEntry> entries = auditEntries(F, QStringLiteral("01"));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().DTHRLOG, Stamp);
    EXPECT_EQ(entries.first().DSDETALHE, QStringLiteral("Mesas 01, 02 e 03"));
    EXPECT_EQ(entries.first().VRPARAMETRO, QStringLiteral("42"));
}

TEST_P(Fiscal, StoresEmptyArgumentsAsEmptyText)
{
    // The branch and the operation are the sole texts given; the store still comes from the
    // context, and the number 0 is stored as 0 rather than as empty.
    LogControleAcess(F, QString(), QStringLiteral("AGR_MES"), QString(), QString(), 0, QString(),
                     QString());

    const QStringList expected = {F,
                                  QStringLiteral("01"),
                                  QString(),
                                  QStringLiteral("AGR_MES"),
                                  QString(),
                                  QString(),
                                  QStringLiteral("0"),
                                  QString(),
                                  QString()};
    EXPECT_EQ(storedRows(), QList<QStringList> {expected});
}

TEST_P(Fiscal, StoreCodeComesFromTheContextFileOfTheMoment)
{
    // The order matters: 08 follows 07 on the same session, so a store remembered from the first
    // case shows up in the second. The last two cases have no store to read and must still write
    // the entry, with an empty one.
    const struct
    {
        const char *name; // the fault the case catches
        std::function<void(TerminalContext &)> arrange;
        QString loja;
    } cases[] = {
        {"IgnoresTheContextFile", [](TerminalContext &c) { c.store(F, QStringLiteral("07")); },
         QStringLiteral("07")},
        {"KeepsAStaleStore", [](TerminalContext &c) { c.store(F, QStringLiteral("08")); },
         QStringLiteral("08")},
        {"FailsWithoutTheColumn",
         [](TerminalContext &c) {
             c.write({{QStringLiteral("CDFILIAL"), F}});
         },
         QString()},
        {"FailsWithoutTheFile", [](TerminalContext &c) { c.remove(); }, QString()},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Leaves the log with the one row of this case, so the query below cannot pick up an
        // earlier store.
        db().exec(QStringLiteral("DELETE FROM LOGCONTROLEACESSO"));
        testCase.arrange(m_context);
        ASSERT_NO_THROW(logGrouping(QStringLiteral("x")));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT CDLOJA FROM LOGCONTROLEACESSO")),
                  testCase.loja);
    }
}

// The context file is read once it has been still for a while; a change after that, even one
// that keeps its size, is still seen at the next entry.
TEST_P(Fiscal, AContextFileChangedAfterItSettledIsReadAgain)
{
    m_context.store(F, QStringLiteral("07"));
    // Lets the file count as settled before the first entry reads it. The later change from 07 to
    // 08 keeps the file's length, so its size cannot give the change away.
    QTest::qWait(2100);
    logGrouping(QStringLiteral("antes"));
    m_context.store(F, QStringLiteral("08"));
    logGrouping(QStringLiteral("depois"));
    EXPECT_EQ(db().scalar(
                  QStringLiteral("SELECT CDLOJA FROM LOGCONTROLEACESSO WHERE DSDETALHE = 'antes'")),
              QStringLiteral("07"));
    EXPECT_EQ(db().scalar(QStringLiteral(
                  "SELECT CDLOJA FROM LOGCONTROLEACESSO WHERE DSDETALHE = 'depois'")),
              QStringLiteral("08"));
}

TEST_P(Fiscal, ListsTheStoresEntriesNewestFirst)
{
    // The clock stands still here, so all five entries carry the same time and newest first cannot
    // rest on the time alone.
    logGrouping(QStringLiteral("primeira"));
    // Same store code but another branch: the listing must filter by both.
    logGrouping(QStringLiteral("outra filial"), QStringLiteral("0002"));
    logGrouping(QStringLiteral("segunda"));
    m_context.store(F, QStringLiteral("02"));
    logGrouping(QStringLiteral("outra loja"));
    m_context.store(F, QStringLiteral("01"));
    logGrouping(QStringLiteral("terceira"));

    EXPECT_EQ(details(auditEntries(F, QStringLiteral("01"))),
              (QStringList {QStringLiteral("terceira"), QStringLiteral("segunda"),
                            QStringLiteral("primeira")}));
    // The limit keeps the newest entries, not the first ones written.
    EXPECT_EQ(details(auditEntries(F, QStringLiteral("01"), 2)),
              (QStringList {QStringLiteral("terceira"), QStringLiteral("segunda")}));
    EXPECT_EQ(details(auditEntries(F, QStringLiteral("02"))),
              QStringList {QStringLiteral("outra loja")});
}

// Acts on the fiscal menu from inside its modal loop, once it takes keys; a menu the action leaves
// open fails the test and is closed, so that a fault cannot hang the run.
void whenMenuOpens(const std::function<void(QDialog &)> &act)
{
    // Must be called before RelFiscais, which blocks until the menu closes: the timer waits in the
    // queue and fires inside the menu's own event loop.
    QTimer::singleShot(0, qApp, [act] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->objectName(), QStringLiteral("dlgMenuFiscal"));
        // The menu takes keys only once it has been shown for a moment.
        ASSERT_TRUE(QTest::qWaitFor([dialog] { return dialog->property("takesKeys").toBool(); }));
        act(*dialog);
        // Checked one turn of the event loop later, so that the action's key or reject can take
        // effect. The QPointer turns null if the dialog has been destroyed by then.
        QTimer::singleShot(0, qApp, [open = QPointer<QDialog>(dialog)] {
            if (open && open->isVisible()) {
                ADD_FAILURE() << "the fiscal menu stayed open";
                open->done(-1);
            }
        });
    });
}

// A cell without an item reads as empty text, so a missing cell shows as a difference in the
// comparison instead of a crash.
QStringList rowTexts(const QTableWidget &table, int row)
{
    QStringList texts;
    for (int column = 0; column < table.columnCount(); ++column)
        texts.append(table.item(row, column) ? table.item(row, column)->text() : QString());
    return texts;
}

TEST_P(Fiscal, MenuListsTheStoresEntriesAndClosesFromTheKeyboard)
{
    ensureApplication();
    logGrouping(QStringLiteral("Mesas 01 e 02"));
    // One minute later, so the second entry is stamped 21:31:05 and the two differ in the table.
    m_now = Stamp.addSecs(60);
    logGrouping(QStringLiteral("Mesas 03 e 04"));
    // An entry of another branch, which the count of two rows below must leave out.
    logGrouping(QStringLiteral("outra filial"), QStringLiteral("0002"));

    // The names tell the fault caught. The key goes to the widget that has the focus or to the
    // table, since a table may take Enter for itself and keep it from the dialog.
    const struct
    {
        const char *name;
        Qt::Key key;
        bool fromTable;
    } cases[] = {
        {"EscDoesNotClose", Qt::Key_Escape, false},
        {"EnterDoesNotClose", Qt::Key_Return, false},
        {"EnterInTheTableDoesNotClose", Qt::Key_Enter, true},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        whenMenuOpens([&testCase](QDialog &dialog) {
            auto *table = dialog.findChild<QTableWidget *>(QStringLiteral("tblAuditoria"));
            ASSERT_NE(table, nullptr);
            EXPECT_EQ(table->rowCount(), 2);
            // The newest entry comes first: 21:30:05 plus 60 seconds gives 21:31:05. The
            // operator's code and name share one column.
            EXPECT_EQ(rowTexts(*table, 0),
                      (QStringList {QStringLiteral("18/12/2026 21:31:05"),
                                    QStringLiteral("AGR_MES"), QStringLiteral("OP7 - Maria José"),
                                    QStringLiteral("Mesas 03 e 04")}));
            // With no widget in focus the dialog itself gets the key.
            QWidget *target = testCase.fromTable ? table : dialog.focusWidget();
            QTest::keyClick(target ? target : &dialog, testCase.key);
        });
        // Returns once the menu has closed, so the checks queued above have run by then.
        ASSERT_NO_THROW(RelFiscais());
    }
}

// A trigger of the test's own makes the log refuse every entry, as a database that cannot take
// it would.
// A trigger refusing every entry; on PostgreSQL with errorCode when given (a code of a database
// that cannot take the entry now, not a refusal of the entry itself). SQLite's triggers refuse an
// entry only for what it holds.
void refuseAuditEntries(TestDatabase &db, bool refuse, const char *errorCode = nullptr)
{
    const bool sqlite = db.engine() == Engine::SQLite;
    // On PostgreSQL the function stays behind when the trigger is dropped; CREATE OR REPLACE below
    // copes with that when the trigger is made again.
    if (!refuse) {
        db.exec(sqlite ? QStringLiteral("DROP TRIGGER refuse_log")
                       : QStringLiteral("DROP TRIGGER refuse_log ON LOGCONTROLEACESSO"));
        return;
    }
    if (sqlite) {
        db.exec(QStringLiteral("CREATE TRIGGER refuse_log BEFORE INSERT ON LOGCONTROLEACESSO "
                               "BEGIN SELECT RAISE(ABORT, 'log recusado'); END"));
        return;
    }
    // With 57P03 the statement ends in USING ERRCODE = '57P03'. Without a code PostgreSQL reports
    // its general error for RAISE EXCEPTION, which counts as a refusal of the entry itself.
    const QString code = errorCode
        ? QStringLiteral(" USING ERRCODE = '%1'").arg(QLatin1String(errorCode))
        : QString();
    db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION refuse_log() RETURNS trigger AS $$ BEGIN "
                           "RAISE EXCEPTION 'log recusado'%1; END $$ LANGUAGE plpgsql")
                .arg(code));
    db.exec(QStringLiteral("CREATE TRIGGER refuse_log BEFORE INSERT ON LOGCONTROLEACESSO FOR EACH "
                           "ROW EXECUTE FUNCTION refuse_log()"));
}

// The caller chooses the operation's id, so a test can send the same operation twice or find it in
// the outbox. The outcome is returned, where logGrouping gives none.
AuditWrite logOperation(const QUuid &operation, const QString &detalhe,
                        const QString &operador = QStringLiteral("Maria José"))
{
    return writeAuditEntry(operation, F, QStringLiteral("005"), QStringLiteral("AGR_MES"),
                           QStringLiteral("OP7"), operador, 0, QStringLiteral("Junção de mesas"),
                           detalhe);
}

TEST_P(Fiscal, TheLogKeepsOneEntryPerOperation)
{
    const QUuid operation = QUuid::createUuid();
    EXPECT_EQ(logOperation(operation, QStringLiteral("Mesas 01 e 02")), AuditWrite::Written);
    // Written means that the operation is in the log, not that this call added a row: the repeat
    // gets the same answer and the count stays at one.
    EXPECT_EQ(logOperation(operation, QStringLiteral("Mesas 01 e 02")), AuditWrite::Written);
    EXPECT_EQ(storedRows().size(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT OPERATIONID FROM LOGCONTROLEACESSO")),
              operation.toString(QUuid::WithoutBraces));
}

// Another terminal's upgrade adds a column to the log between two entries of this session.
TEST_P(Fiscal, AColumnAddedToTheLogMeanwhileDoesNotFailTheNextEntry)
{
    // Opens the session and writes through it once, so the column is added while the package's
    // connection is in use.
    ASSERT_EQ(logOperation(QUuid::createUuid(), QStringLiteral("Mesas 01 e 02")),
              AuditWrite::Written);
    db().exec(QStringLiteral("ALTER TABLE LOGCONTROLEACESSO ADD COLUMN DSNOTA VARCHAR(10)"));
    EXPECT_EQ(logOperation(QUuid::createUuid(), QStringLiteral("Mesas 03 e 04")),
              AuditWrite::Written);
    EXPECT_EQ(storedRows().size(), 2);
}

// An operator name longer than NMOPERADOR (60) used to fail the entry on PostgreSQL.
TEST_P(Fiscal, TextsAreCutToTheLogsColumns)
{
    // Five times 24 characters plus an emoji of two UTF-16 units make 122. A cut at 60 falls after
    // two full repeats (48) and the 12 characters "Maria José d".
    const QString name
        = QStringLiteral("Maria José da Conceição ").repeated(5) + QString::fromUcs4(U"\U0001F600");
    ASSERT_EQ(logOperation(QUuid::createUuid(), QStringLiteral("Mesas 01 e 02"), name),
              AuditWrite::Written);
    const QString stored = db().scalar(QStringLiteral("SELECT NMOPERADOR FROM LOGCONTROLEACESSO"));
    EXPECT_TRUE(name.startsWith(stored));
    // SQLite does not enforce the length of a VARCHAR, so there the test asks only for a beginning
    // of the name.
    if (GetParam() != Engine::SQLite) {
        EXPECT_EQ(stored.size(), 60);
    }
}

// The entry the database refused for a reason not its own (PostgreSQL's "cannot connect now")
// waits in the terminal's outbox and the next write that reaches the database writes it, once; an
// outbox entry whose operation is already logged adds nothing.
TEST_P(Fiscal, ARefusedEntryWaitsInTheOutboxAndIsWrittenOnce)
{
    if (GetParam() == Engine::SQLite)
        GTEST_SKIP() << "a SQLite trigger refuses an entry only for what it holds "
                        "(AnEntryRefusedForWhatItHoldsIsSetAsideAtOnce)";
    // The outbox is found from the connection string, so this object looks into the same folder
    // the package uses for this database.
    const AuditOutbox outbox(AuditOutbox::directoryFor(db().connectionString()));
    const QUuid refused = QUuid::createUuid();
    refuseAuditEntries(db(), true, "57P03");
    // Pending is neither success nor loss: the log is empty and the entry lies in the outbox under
    // its own id.
    EXPECT_EQ(logOperation(refused, QStringLiteral("Mesas 01 e 02")), AuditWrite::Pending);
    EXPECT_TRUE(storedRows().isEmpty());
    ASSERT_EQ(outbox.pending().size(), 1);
    EXPECT_EQ(outbox.pending().first().operationId, refused);

    refuseAuditEntries(db(), false);
    // Sets the new entry a minute after the held one. The held one keeps its first time, so it is
    // listed last although both reach the log after the trigger is gone.
    m_now = Stamp.addSecs(60);
    EXPECT_EQ(logOperation(QUuid::createUuid(), QStringLiteral("Mesas 03 e 04")),
              AuditWrite::Written);
    EXPECT_EQ(details(auditEntries(F, QStringLiteral("01"))),
              (QStringList {QStringLiteral("Mesas 03 e 04"), QStringLiteral("Mesas 01 e 02")}));
    EXPECT_TRUE(outbox.isEmpty());
    EXPECT_EQ(auditEntries(F, QStringLiteral("01")).last().DTHRLOG, Stamp)
        << "the entry keeps the time of its confirmation";

    // Puts the logged operation back into the outbox, as if it had been written but its file not
    // removed. Draining counts it as dealt with and empties the outbox, while the log stays at two
    // rows.
    PendingAuditEntry again;
    again.operationId = refused;
    again.DTHRLOG = Stamp;
    again.DSDETALHE = QStringLiteral("Mesas 01 e 02");
    outbox.keep(again);
    EXPECT_EQ(drainAuditOutbox(), 1);
    EXPECT_EQ(storedRows().size(), 2);
    EXPECT_TRUE(outbox.isEmpty());
}

// An entry the database refuses for what it holds (a trigger) is not tried again: it is set aside
// at once with the database's reason, the caller is told it will not be written, and the next
// entries are written without it.
TEST_P(Fiscal, AnEntryRefusedForWhatItHoldsIsSetAsideAtOnce)
{
    const AuditOutbox outbox(AuditOutbox::directoryFor(db().connectionString()));
    const QUuid refused = QUuid::createUuid();
    // Without an error code the refusal is about the entry itself, which leads to SetAside instead
    // of Pending.
    refuseAuditEntries(db(), true);
    QString why;
    EXPECT_EQ(writeAuditEntry(refused, F, QStringLiteral("005"), QStringLiteral("AGR_MES"),
                              QStringLiteral("OP7"), QStringLiteral("Maria José"), 0,
                              QStringLiteral("Junção de mesas"), QStringLiteral("Mesas 01 e 02"),
                              &why),
              AuditWrite::SetAside);
    EXPECT_TRUE(why.contains(QStringLiteral("log recusado"))) << why.toStdString();
    EXPECT_TRUE(
        auditNotice(AuditWrite::SetAside, why)
            .startsWith(QStringLiteral("o banco de dados recusou o registro de auditoria")));
    EXPECT_TRUE(outbox.isEmpty());
    // Each element pairs the entry with the database's reason for refusing it.
    const auto aside = outbox.setAsideEntries();
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(aside.first().first.operationId, refused);
    EXPECT_TRUE(aside.first().second.contains(QStringLiteral("log recusado")));

    refuseAuditEntries(db(), false);
    EXPECT_EQ(logOperation(QUuid::createUuid(), QStringLiteral("Mesas 03 e 04")),
              AuditWrite::Written);
    // The refused entry does not come back with the next successful write.
    EXPECT_EQ(details(auditEntries(F, QStringLiteral("01"))),
              QStringList {QStringLiteral("Mesas 03 e 04")});
}

// A real full disk: a tiny filesystem of the test's own, filled to its last byte.
TEST(FiscalOutbox, AFullDiskKeepsNoHalfEntryAndSaysSo)
{
    QTemporaryDir mountPoint;
    const QByteArray path = QFile::encodeName(mountPoint.path());
    if (::mount("tmpfs", path.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small filesystem here (needs root)";
    // Declared after mountPoint, so it runs first on leaving: the filesystem is unmounted before
    // the temporary directory is deleted.
    const auto unmount = qScopeGuard([&] { ::umount(path.constData()); });
    const AuditOutbox outbox(mountPoint.filePath(QStringLiteral("pendente")));
    // Made while there is still room, so that the failure below comes from storing the entry and
    // not from making its folder.
    ASSERT_TRUE(QDir().mkpath(outbox.directory()));
    {
        const QByteArray filler
            = QFile::encodeName(mountPoint.filePath(QStringLiteral("enchimento")));
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        const QByteArray block(4096, 'x');
        // Whole blocks until one no longer fits, then single bytes to use up what is left of the
        // space.
        while (::write(fd, block.constData(), block.size()) == block.size()) { }
        while (::write(fd, "x", 1) == 1) { }
        ::close(fd);
        struct statvfs free
        {
        };
        ASSERT_EQ(::statvfs(path.constData(), &free), 0);
        ASSERT_EQ(free.f_bavail, 0u) << "the filesystem is not full";
    }
    PendingAuditEntry entry;
    entry.operationId = QUuid::createUuid();
    entry.DTHRLOG = Stamp;
    // 200 times 13 characters, 2600 in all, so the entry needs space of its own on the full disk.
    entry.DSDETALHE = QStringLiteral("Mesas 01 e 02").repeated(200);
    try {
        outbox.keep(entry);
        ADD_FAILURE() << "a full disk kept the entry";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("não foi possível guardá-lo"))) << e.what();
    }
    // Hidden files are listed too, so a temporary file whose name starts with a dot would also be
    // found.
    EXPECT_TRUE(QDir(outbox.directory()).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << "no half-written file stays behind";
    EXPECT_TRUE(outbox.pending().isEmpty());
    // Frees the space: the same outbox must then take the same entry, so the failure left nothing
    // behind that blocks it.
    QFile::remove(mountPoint.filePath(QStringLiteral("enchimento")));
    EXPECT_NO_THROW(outbox.keep(entry));
    EXPECT_EQ(outbox.pending(), QList<PendingAuditEntry> {entry});
}

// Under the usual umask the folders the outbox makes are its owner's only, as its entries are.
TEST(FiscalOutbox, ItsFoldersAreTheOwnersOnly)
{
    QTemporaryDir base;
    // Neither of the two folders exists yet, so the outbox makes both and both are checked.
    const AuditOutbox outbox(base.filePath(QStringLiteral("auditoria-pendente/terminal")));
    PendingAuditEntry entry;
    entry.operationId = QUuid::createUuid();
    entry.DTHRLOG = Stamp;
    // Under this mask a folder made with default rights would get 0755, which the check for 0700
    // would catch. The mask belongs to the whole process, so it is restored right after the call.
    const mode_t old = ::umask(022);
    outbox.keep(entry);
    ::umask(old);
    for (const QString &folder :
         {base.filePath(QStringLiteral("auditoria-pendente")), outbox.directory()}) {
        struct stat made
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &made), 0);
        // The mask drops the file type bits of st_mode and leaves the permissions.
        EXPECT_EQ(made.st_mode & 0777, 0700u) << folder.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, Fiscal, ::testing::ValuesIn(serverEngines()), engineName);

TEST(FiscalFailure, ErrorsSayWhatFailedAndNeverShowThePassword)
{
    const struct
    {
        const char *name;
        std::function<void()> call;
        QString prefix;
    } cases[] = {
        {"Write",
         [] {
             // No folder can be made under a file: the entry can be neither written nor kept.
             qputenv("JUNTAMESA_AUDIT_OUTBOX", "/dev/null/pendente");
             // Unsets the variable while the expected exception passes through, so the outbox of
             // later tests is not redirected.
             const auto restore = qScopeGuard([] { qunsetenv("JUNTAMESA_AUDIT_OUTBOX"); });
             logGrouping(QStringLiteral("x"));
         },
         QStringLiteral("Não foi possível gravar o registro de auditoria: ")},
        {"Read", [] { auditEntries(F, QStringLiteral("01")); },
         QStringLiteral("Não foi possível ler o registro de auditoria: ")},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Made anew for each case and destroyed after the catch, so the error is checked while the
        // connection string still carries the password.
        const UnreachableDatabase unreachable;
        try {
            testCase.call();
            ADD_FAILURE() << "no DatabaseError";
        } catch (const DatabaseError &e) {
            // The prefix tells which action failed and the cause follows it; that cause is where a
            // connection string could slip in.
            EXPECT_TRUE(e.message().startsWith(testCase.prefix)) << e.what();
            EXPECT_FALSE(e.message().contains(Password)) << e.what();
        }
    }
}

TEST(FiscalFailure, MenuShowsTheErrorInPlaceOfTheTable)
{
    ensureApplication();
    const UnreachableDatabase unreachable;
    whenMenuOpens([](QDialog &dialog) {
        // The table is absent altogether, so a failed read cannot be mistaken for a log without
        // entries.
        EXPECT_EQ(dialog.findChild<QTableWidget *>(QStringLiteral("tblAuditoria")), nullptr);
        auto *error = dialog.findChild<QLabel *>(QStringLiteral("lblErro"));
        ASSERT_NE(error, nullptr);
        EXPECT_TRUE(error->text().startsWith(
            QStringLiteral("Não foi possível ler o registro de auditoria: ")));
        EXPECT_FALSE(error->text().contains(Password));
        // Closes the menu from here, since whenMenuOpens fails the test if it stays open.
        dialog.reject();
    });
    EXPECT_NO_THROW(RelFiscais());
}

TEST(FiscalConnection, TakesTheConnectionStringAtEachConnection)
{
    TerminalContext context;
    context.store(F, QStringLiteral("01"));
    TestDatabase first(Engine::SQLite);
    logGrouping(QStringLiteral("primeira"));
    // Ends the session with the first database; the next entry then has to connect again and reads
    // the string that the second one has set.
    closeFiscalConnection();
    TestDatabase second(Engine::SQLite); // JUNTAMESA_CONEXAO now points here

    logGrouping(QStringLiteral("segunda"));

    // Each database is asked through its own connection and holds just the entry written while it
    // was current.
    EXPECT_EQ(first.scalar(QStringLiteral("SELECT DSDETALHE FROM LOGCONTROLEACESSO")),
              QStringLiteral("primeira"));
    EXPECT_EQ(second.scalar(QStringLiteral("SELECT DSDETALHE FROM LOGCONTROLEACESSO")),
              QStringLiteral("segunda"));
    closeFiscalConnection();
}

TEST(FiscalConnection, ReconnectsOnceWhenTheServerDropsTheSession)
{
    TestDatabase db(Engine::PostgreSQL);
    JUNTAMESA_SKIP_UNLESS_AVAILABLE(db);
    TerminalContext context;
    context.store(F, QStringLiteral("01"));
    logGrouping(QStringLiteral("primeira"));
    // Ends every other session on this database, the package's among them, and waits up to 5000 ms
    // for each to be gone; otherwise the next entry might still reach the old session.
    db.exec(QStringLiteral("SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity "
                           "WHERE datname = current_database() AND pid <> pg_backend_pid()"));

    // The caller notices nothing of the lost session, and the list below shows the entry stored
    // once, not twice.
    ASSERT_NO_THROW(logGrouping(QStringLiteral("segunda")));
    EXPECT_EQ(details(auditEntries(F, QStringLiteral("01"))),
              (QStringList {QStringLiteral("segunda"), QStringLiteral("primeira")}));
    closeFiscalConnection();
}

TEST(FiscalServicesVariables, HoldThePackagesProceduresBeforeAndAfterInitialisation)
{
    // Both names are variables that hold functions, ready for use before initializeFiscalServices
    // has run.
    EXPECT_EQ(LogControleAcess, &LogControleAcessEntry);
    EXPECT_EQ(RelFiscais, &RelFiscaisEntry);
    RelFiscais = [] {};
    LogControleAcess = [](const QString &, const QString &, const QString &, const QString &,
                          const QString &, int, const QString &, const QString &) {};

    initializeFiscalServices();

    EXPECT_EQ(LogControleAcess, &LogControleAcessEntry);
    EXPECT_EQ(RelFiscais, &RelFiscaisEntry);
}

} // namespace
