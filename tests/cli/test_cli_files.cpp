// The command line given files a careless installer or a damaged disk leaves: a connection file
// it cannot use, a SQLite file that is no database of ours, a FIFO where a file should be. Each
// is an error naming the file and the reason, at once, and no file is created or written.
#include "CliProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace juntamesa::testing;

namespace {

const QString kRead = QStringLiteral("getRetornaMesas");
const QString kF = QStringLiteral("0001");
const QString kL = QStringLiteral("01");

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// A copy of the command line in a folder of its own, so that its "juntamesa.conexao" is the
// test's, with a home of its own where the embedded default would be made. Root runs it as
// nobody, so that a file of root's with mode 600 is really unreadable to it.
class Installation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
        ASSERT_TRUE(QFile::copy(QStringLiteral(JUNTAMESA_CLI_PATH), program()));
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("casa")));
        ::chmod(QFile::encodeName(m_dir.filePath(QStringLiteral("casa"))).constData(), 0777);
    }

    QString program() const { return m_dir.filePath(QStringLiteral("juntamesa")); }
    QString connectionFile() const { return m_dir.filePath(QStringLiteral("juntamesa.conexao")); }
    QString embeddedStore() const
    {
        return m_dir.filePath(QStringLiteral("casa/dados/juntamesa/juntamesa.db"));
    }

    Outcome run(const QStringList &arguments) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("JUNTAMESA_CONEXAO"));
        environment.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("casa")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"),
                           m_dir.filePath(QStringLiteral("casa/dados")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           m_dir.filePath(QStringLiteral("casa/config")));
        QProcess process;
        process.setProcessEnvironment(environment);
        if (geteuid() == 0)
            process.start(QStringLiteral("setpriv"),
                          QStringList {QStringLiteral("--reuid=nobody"),
                                       QStringLiteral("--regid=nogroup"),
                                       QStringLiteral("--clear-groups"), program()}
                              + arguments);
        else
            process.start(program(), arguments);
        Outcome outcome;
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "the command line hung";
            return outcome;
        }
        outcome.exitCode = process.exitCode();
        outcome.out = QString::fromUtf8(process.readAllStandardOutput());
        outcome.err = QString::fromUtf8(process.readAllStandardError());
        return outcome;
    }

private:
    QTemporaryDir m_dir;
};

struct BadConnectionFile
{
    const char *name;
    std::function<void(const QString &path)> make;
    const char *reason;
};

const BadConnectionFile kBadFiles[] = {
    {"unreadable",
     [](const QString &path) {
         writeFile(path, "Provider=SQLite;Data Source=/tmp/loja.db\n");
         // Root's file, mode 600, for a terminal that runs as nobody; without root, our own
         // file with no mode at all.
         ::chmod(QFile::encodeName(path).constData(), geteuid() == 0 ? 0600 : 0000);
     },
     "não tem permissão para lê-lo"},
    {"a folder", [](const QString &path) { ASSERT_TRUE(QDir().mkpath(path)); },
     "não é um arquivo comum"},
    {"a FIFO",
     [](const QString &path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0); },
     "não é um arquivo comum"},
    {"a NUL",
     [](const QString &path) {
         writeFile(path, QByteArray("Provider=SQLite;Data Source=/tmp/a\0b.db\n", 40));
     },
     "caractere NUL"},
};

TEST_F(Installation, AConnectionFileThatCannotBeUsedIsAnErrorNamingIt)
{
    for (const BadConnectionFile &bad : kBadFiles) {
        SCOPED_TRACE(bad.name);
        bad.make(connectionFile());
        const Outcome outcome
            = run({QStringLiteral("--format"), QStringLiteral("table"), kRead, kF, kL});
        EXPECT_EQ(outcome.exitCode, 1) << outcome.out.toStdString();
        EXPECT_TRUE(outcome.err.contains(connectionFile())) << outcome.err.toStdString();
        EXPECT_TRUE(outcome.err.contains(QString::fromUtf8(bad.reason)))
            << outcome.err.toStdString();
        EXPECT_TRUE(outcome.out.isEmpty()) << outcome.out.toStdString();
        EXPECT_FALSE(QFile::exists(embeddedStore())) << "the embedded default was used";
        QFile::remove(connectionFile());
        QDir(connectionFile()).removeRecursively();
    }
}

// Without a file, the embedded default is there to use: the cases above can fail. A file of
// comments alone, as the installed one, is no connection string and passes to the next place.
TEST_F(Installation, WithoutAFileTheEmbeddedDefaultIsUsed)
{
    for (const bool commentsOnly : {false, true}) {
        SCOPED_TRACE(commentsOnly ? "comments only" : "no file");
        if (commentsOnly)
            writeFile(connectionFile(), "# a conexão\n\n   \n#fim\n");
        const Outcome outcome
            = run({QStringLiteral("--format"), QStringLiteral("table"), kRead, kF, kL});
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
        EXPECT_TRUE(QFile::exists(embeddedStore()));
    }
}

mode_t modeOf(const QString &path)
{
    struct stat file
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &file) == 0 ? file.st_mode & 07777 : 0;
}

// Under the usual umask the embedded store and its folder are the owner's only.
TEST_F(Installation, TheEmbeddedStoreIsTheOwnersOnly)
{
    const mode_t old = ::umask(022);
    const Outcome read = run({QStringLiteral("--format"), QStringLiteral("table"), kRead, kF, kL});
    EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
    ::umask(old);
    const QString folder = QFileInfo(embeddedStore()).path();
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(embeddedStore()), 0600u);
    for (const char *suffix : {"-wal", "-shm"}) {
        const QString beside = embeddedStore() + QLatin1String(suffix);
        EXPECT_TRUE(!QFile::exists(beside) || modeOf(beside) == 0600u) << suffix;
    }
}

class StoreFiles : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    static QString sqlite(const QString &file)
    {
        return QStringLiteral("Provider=SQLite;Data Source=") + file;
    }
    // No file beside the store: no journal, write-ahead log or shared memory was made.
    void expectAlone(const QString &file) const
    {
        for (const char *suffix : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(QFile::exists(file + QLatin1String(suffix))) << suffix;
    }

private:
    QTemporaryDir m_dir;
};

QString anotherProgramsDatabase(const QString &file)
{
    {
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("outro"));
        db.setDatabaseName(file);
        EXPECT_TRUE(db.open());
        QSqlQuery query(db);
        EXPECT_TRUE(query.exec(QStringLiteral("CREATE TABLE CLIENTE (NOME TEXT)")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("outro"));
    return file;
}

TEST_F(StoreFiles, AFileThatIsNoStoreOfOursIsRefusedAndLeftUntouched)
{
    const struct
    {
        const char *name;
        QByteArray bytes; // empty: another program's SQLite database
    } cases[] = {
        {"empty", QByteArray()},
        {"text", QByteArray("mesas 01 02 03\n")},
        {"another program's database", QByteArray()},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        const QString file = path(QString::fromUtf8(each.name) + QStringLiteral(".db"));
        if (QByteArray(each.name) == "another program's database")
            anotherProgramsDatabase(file);
        else
            writeFile(file, each.bytes);
        const QByteArray before = contentsOf(file);
        for (const QStringList &arguments :
             {QStringList {kRead, kF, kL},
              QStringList {QStringLiteral("setICriaJuncao"), kF, kL, QStringLiteral("01_02_")}}) {
            const Outcome outcome = runCli(arguments, sqlite(file));
            EXPECT_EQ(outcome.exitCode, 1) << outcome.out.toStdString();
            EXPECT_TRUE(outcome.err.contains(
                QStringLiteral("arquivo %1 não é um banco de dados").arg(file)))
                << outcome.err.toStdString();
        }
        EXPECT_EQ(contentsOf(file), before);
        expectAlone(file);
    }
}

// "db init" is the one that writes a schema into a file that has none, and a store it makes is
// its owner's only.
TEST_F(StoreFiles, DbInitMakesAnEmptyFileAStore)
{
    const mode_t old = ::umask(022);
    const QString made = path(QStringLiteral("feita.db"));
    EXPECT_EQ(runCli({QStringLiteral("db"), QStringLiteral("init")}, sqlite(made)).exitCode, 0);
    ::umask(old);
    EXPECT_EQ(modeOf(made), 0600u);

    const QString file = path(QStringLiteral("nova.db"));
    writeFile(file, {});
    EXPECT_EQ(runCli({QStringLiteral("db"), QStringLiteral("init")}, sqlite(file)).exitCode, 0);
    const Outcome read = runCli({kRead, kF, kL}, sqlite(file));
    EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
}

TEST_F(StoreFiles, DataSourceIsAPathOrAnError)
{
    const struct
    {
        QString connection;
        const char *fragment;
    } cases[] = {
        {QStringLiteral("Provider=SQLite"), "não tem Data Source"},
        {QStringLiteral("Provider=SQLite;Data Source="), "não tem Data Source"},
        {QStringLiteral("Provider=SQLite;Data Source=file:%1?mode=memory")
             .arg(path(QStringLiteral("m.db"))),
         "URI file:"},
        {QStringLiteral("Provider=SQLite;Data Source=file:%1?vfs=unix-none")
             .arg(path(QStringLiteral("v.db"))),
         "URI file:"},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.connection.toStdString());
        for (const QStringList &arguments :
             {QStringList {QStringLiteral("db"), QStringLiteral("init")},
              QStringList {kRead, kF, kL}}) {
            const Outcome outcome = runCli(arguments, each.connection);
            EXPECT_EQ(outcome.exitCode, 1) << outcome.out.toStdString();
            EXPECT_TRUE(outcome.err.contains(QString::fromUtf8(each.fragment)))
                << outcome.err.toStdString();
        }
    }
    EXPECT_TRUE(QDir(path({})).entryList(QDir::Files).isEmpty()) << "no file was made";
}

TEST_F(StoreFiles, APacketFifoIsRefusedAtOnce)
{
    const QString fifo = path(QStringLiteral("PARAMETROSVEK.CDS"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const Outcome outcome = runCli({QStringLiteral("packet"), fifo});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.err.contains(fifo)) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains(QStringLiteral("não é um arquivo comum")))
        << outcome.err.toStdString();
}

} // namespace

namespace {

// A limit the engines cannot take (seconds × 1000 past an int) is refused before any connection
// is tried, with a text naming the key and the range.
TEST(WaitLimits, OutOfRangeIsRefusedNamingTheKeyAndTheRange)
{
    const QString sqlite = QStringLiteral("Provider=SQLite;Data Source=/nao/existe.db;");
    const QString postgres = QStringLiteral("Provider=PostgreSQL;Host=127.0.0.1;Port=1;");
    const struct
    {
        QString connection;
        const char *key;
    } cases[] = {
        {sqlite + QStringLiteral("Command Timeout=0"), "Command Timeout"},
        {sqlite + QStringLiteral("Command Timeout=-5"), "Command Timeout"},
        {sqlite + QStringLiteral("Command Timeout=86401"), "Command Timeout"},
        {sqlite + QStringLiteral("Command Timeout=2147484"), "Command Timeout"},
        {sqlite + QStringLiteral("Command Timeout=4294968"), "Command Timeout"},
        {sqlite + QStringLiteral("Command Timeout=dez"), "Command Timeout"},
        {postgres + QStringLiteral("Connect Timeout=4294968"), "Connect Timeout"},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.connection.toStdString());
        const Outcome outcome = runCli({kRead, kF, kL}, each.connection);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_TRUE(outcome.err.contains(
            QStringLiteral("%1 na string de conexão").arg(QLatin1String(each.key))))
            << outcome.err.toStdString();
        EXPECT_TRUE(outcome.err.contains(QStringLiteral("de 1 a 86400")))
            << outcome.err.toStdString();
    }
}

} // namespace
