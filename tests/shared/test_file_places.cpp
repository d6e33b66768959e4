// Where the connection string and the terminal context file are looked for, with real files
// beside this test's executable (built alone in a folder of its own) and in the XDG folders.
#include "shared/database/GetStringConexVek.h"
#include "shared/terminal/TerminalContextPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace juntamesa;

namespace {

// What each connection place holds; an empty text is a file that does not exist.
struct ConnectionCase
{
    const char *name;
    // Becomes JUNTAMESA_CONEXAO; an empty text leaves the variable unset, as SetUp left it.
    const char *variable;
    const char *beside;
    const char *configuration;
    const char *expected; // "default": the embedded database
};

// The winning place moves down the list from row to row. The third row also covers how a file is
// read: the one beside the executable has a comment and a blank line, so it gives nothing; in the
// user's file the blank line and the comment are passed over, the Provider line is taken and the
// line after it is not.
const ConnectionCase connectionCases[] = {
    {"TheVariableComesFirst", "Provider=SQLite;Data Source=v.db",
     "Provider=SQLite;Data Source=b.db", "Provider=SQLite;Data Source=c.db",
     "Provider=SQLite;Data Source=v.db"},
    {"TheFileBesideTheExecutableBeforeTheUsers", "", "Provider=SQLite;Data Source=b.db",
     "Provider=SQLite;Data Source=c.db", "Provider=SQLite;Data Source=b.db"},
    {"AFileOfCommentsOnlyPassesToTheNext", "", "# a comment\n\n",
     "\n# the user's\nProvider=SQLite;Data Source=c.db\nignored",
     "Provider=SQLite;Data Source=c.db"},
    {"TheUsersFileWithNoneBesideTheExecutable", "", "", "Provider=SQLite;Data Source=c.db",
     "Provider=SQLite;Data Source=c.db"},
    {"NoFileGivesTheEmbeddedDatabase", "", "", "# only comments", "default"},
};

// Makes the folders first, because those under the temporary home do not exist yet. The file
// closes on return, so its text is on disk before the caller looks for it. A failed open marks the
// test as failed but returns from this helper alone.
void writeFile(const QString &path, const char *text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(text);
}

// Beside the executable, the XDG folders and the variables of one case, undone afterwards.
class FilePlaces : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        // Both XDG folders lie in a fresh temporary directory, so the real files of the user who
        // runs the tests cannot change a result.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("data"))));
        // A ConnectionPlaces case may have set this variable, and it would win over the files of
        // the next test.
        qunsetenv("JUNTAMESA_CONEXAO");
        qunsetenv("JUNTAMESA_CONTEXTO");
        setTerminalContextDirectory({});
    }
    void TearDown() override
    {
        // Unlike m_home, the executable's folder outlives the test; a file left there would win
        // over the user's file in the next one.
        for (const QString &path : m_beside)
            QFile::remove(path);
        setTerminalContextDirectory({});
        qunsetenv("JUNTAMESA_CONTEXTO");
    }

    // Notes the path for removal even if the test never writes the file; removing a missing file
    // does no harm.
    QString besideExecutable(const QString &name)
    {
        QString path = QDir(QCoreApplication::applicationDirPath()).filePath(name);
        m_beside.append(path);
        return path;
    }
    QString configurationFile() const
    {
        return m_home.filePath(QStringLiteral("config/juntamesa/juntamesa.conexao"));
    }
    QString userContext() const
    {
        return m_home.filePath(QStringLiteral("data/juntamesa/PARAMETROSVEK.CDS"));
    }

    QTemporaryDir m_home;
    QStringList m_beside;
};

class ConnectionPlaces : public FilePlaces, public ::testing::WithParamInterface<ConnectionCase>
{
};

TEST_P(ConnectionPlaces, TheFirstPlaceThatHoldsALineGivesTheConnectionString)
{
    const ConnectionCase &place = GetParam();
    if (*place.variable)
        qputenv("JUNTAMESA_CONEXAO", place.variable);
    if (*place.beside)
        writeFile(besideExecutable(QStringLiteral("juntamesa.conexao")), place.beside);
    if (*place.configuration)
        writeFile(configurationFile(), place.configuration);
    const QString expected = qstrcmp(place.expected, "default") == 0
        ? defaultConnectionString()
        : QString::fromUtf8(place.expected);
    // The last place is a file of the machine, outside the test's control. Only the case that
    // expects the default gets that far, so it is skipped if that file names a database.
    if (expected == defaultConnectionString()) {
        QFile system(connectionFilePaths().constLast());
        if (system.open(QIODevice::ReadOnly) && system.readAll().contains("Provider"))
            GTEST_SKIP() << "this machine's " << system.fileName().toStdString()
                         << " names a database";
    }
    EXPECT_EQ(GetStringConexVek().toStdString(), expected.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Order, ConnectionPlaces, ::testing::ValuesIn(connectionCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FilePlaces, TheConnectionFilesAreBesideTheExecutableTheUsersAndTheSystems)
{
    const QStringList expected
        = {besideExecutable(QStringLiteral("juntamesa.conexao")), configurationFile(),
           QStringLiteral("/etc/juntamesa/juntamesa.conexao")};
    EXPECT_EQ(connectionFilePaths(), expected);
}

TEST_F(FilePlaces, TheContextIsTheUsersWhenNoFileLiesBesideTheExecutable)
{
    // No context file exists here at all: the user's path is the answer even before the file is
    // made.
    EXPECT_EQ(terminalContextPath(), userContext());
    EXPECT_EQ(userTerminalContextPath(), userContext());
}

TEST_F(FilePlaces, AContextBesideTheExecutableComesBeforeTheUsers)
{
    const QString beside = besideExecutable(QStringLiteral("PARAMETROSVEK.CDS"));
    writeFile(beside, "");
    // Both files exist, so the order alone decides.
    writeFile(userContext(), "");
    EXPECT_EQ(terminalContextPath(), beside);
}

TEST_F(FilePlaces, TheNamedContextComesBeforeTheFileBesideTheExecutable)
{
    writeFile(besideExecutable(QStringLiteral("PARAMETROSVEK.CDS")), "");
    const QString named = m_home.filePath(QStringLiteral("terminal-7.cds"));
    // The named file is never created; the variable wins without it.
    qputenv("JUNTAMESA_CONTEXTO", QFile::encodeName(named));
    EXPECT_EQ(terminalContextPath(), named);
    // A directory set by a test or a host that knows better still comes first.
    setTerminalContextDirectory(m_home.path());
    EXPECT_EQ(terminalContextPath(), m_home.filePath(QStringLiteral("PARAMETROSVEK.CDS")));
}

} // namespace

// An own main, because applicationDirPath needs a QCoreApplication that lives while the tests run.
int main(int argc, char *argv[])
{
    const QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
