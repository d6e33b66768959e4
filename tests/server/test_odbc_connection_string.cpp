// The ODBC connection string as the driver manager reads it: a value of ours, quoted in the OLE
// DB way, never adds or changes a key there. A real unixODBC driver manager is asked to connect
// with values that try to name a driver library of their own; the library leaves a mark file
// when it is loaded, and it must never be. A quoted password reaches a real server whole.
#include "DatabaseFixture.h"
#include "platform/AdoConnection.h"
#include "platform/ConnectionString.h"
#include "platform/DatabaseError.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace juntamesa;
using namespace juntamesa::testing;

namespace {

const QString kMarker = QStringLiteral(MARKER_LIBRARY);

struct Written
{
    const char *text;
    const char *odbc;
};

TEST(OdbcConnectionString, ValuesAreWrittenInOdbcQuoting)
{
    const Written cases[] = {
        {"Server=caixa;Port=5432", "Server=caixa;Port=5432"},
        {"Driver={PostgreSQL Unicode};PWD={a}}b}", "Driver={PostgreSQL Unicode};PWD={a}}b}"},
        {R"(Database="jm;Driver=/x/evil.so;")", "Database={jm;Driver=/x/evil.so;}"},
        {R"(PWD="a;b=c")", "PWD={a;b=c}"},
        {R"(UID='x};DSN=y;{')", "UID={x}};DSN=y;{}"},
        {R"(Database="{jm};Driver=/x/evil.so")", "Database={{jm}};Driver=/x/evil.so}"},
        {R"(Database=" padded ")", "Database={ padded }"},
        {"Provider=MSDASQL;Command Timeout=5;DSN=pdv", "DSN=pdv"},
    };
    for (const Written &each : cases) {
        const ConnectionString text = ConnectionString::parse(QString::fromUtf8(each.text));
        EXPECT_EQ(text.toOdbcString({QStringLiteral("Provider"), QStringLiteral("Command Timeout")})
                      .toStdString(),
                  each.odbc)
            << each.text;
    }
}

TEST(OdbcConnectionString, AKeyGivenTwiceOrHoldingAReservedCharacterIsRefused)
{
    for (const char *text : {"Driver=a;DRIVER=b", "DSN=a; dsn =b", "Data{base=x", "Ser(ver=x"}) {
        const ConnectionString parsed = ConnectionString::parse(QString::fromUtf8(text));
        EXPECT_THROW(parsed.toOdbcString(), std::invalid_argument) << text;
    }
}

// A temporary folder with the mark's path and, for each case, a fresh copy of the marker library
// (a library loaded once stays loaded, and its constructor runs only then) named by the DSN
// "marcador" of an odbc.ini, for strings that try to reach it through DSN.
class MarkerLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(kMarker)) << kMarker.toStdString();
        ASSERT_TRUE(m_dir.isValid());
        m_mark = m_dir.filePath(QStringLiteral("loaded"));
        qputenv("JUNTAMESA_TEST_MARK", QFile::encodeName(m_mark));
        qputenv("ODBCINI", QFile::encodeName(m_dir.filePath(QStringLiteral("odbc.ini"))));
    }
    void TearDown() override
    {
        qunsetenv("JUNTAMESA_TEST_MARK");
        qunsetenv("ODBCINI");
    }

    // A copy of the library not loaded yet, which the DSN "marcador" names.
    QString freshLibrary()
    {
        QString path = m_dir.filePath(QStringLiteral("libmarcador%1.so").arg(++m_copies));
        EXPECT_TRUE(QFile::copy(kMarker, path));
        const QByteArray driver = "Driver=" + QFile::encodeName(path) + '\n';
        writeFile(m_dir.filePath(QStringLiteral("odbc.ini")), "[marcador]\n" + driver);
        QFile::remove(m_mark);
        return path;
    }
    bool loaded() const { return QFile::exists(m_mark); }

    // Connects with the text; the marker library has no driver entry, so every try fails.
    static QString connect(const QString &text)
    {
        AdoConnection connection;
        connection.setConnectionString(text);
        try {
            connection.setConnected(true);
        } catch (const DatabaseError &error) {
            return error.message();
        }
        return {};
    }

private:
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir m_dir;
    QString m_mark;
    int m_copies = 0;
};

TEST_F(MarkerLibrary, AValueNeverNamesTheDriverLibrary)
{
    const char *hostile[] = {
        R"(Provider=MSDASQL;Database="jm;Driver=<lib>;";Server=127.0.0.1)",
        R"(Provider=MSDASQL;Database='x};Driver=<lib>;{';Server=127.0.0.1)",
        R"(Provider=MSDASQL;Database="{jm};Driver=<lib>";Server=127.0.0.1)",
        "Provider=MSDASQL;Database={jm}};Driver=<lib>};Server=127.0.0.1",
        R"(Provider=MSDASQL;PWD="p;DSN=marcador";Server=127.0.0.1)",
        R"(Provider=MSDASQL;UID=" ;Driver=<lib>")",
        "Provider=MSDASQL;Driver={nenhum};DRIVER=<lib>",
    };
    for (const char *each : hostile) {
        const QString text
            = QString::fromUtf8(each).replace(QStringLiteral("<lib>"), freshLibrary());
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(connect(text).isEmpty());
        EXPECT_FALSE(loaded());
    }
    // Qt's ODBC driver would make any ".dsn" in the string a FILEDSN key of its own.
    EXPECT_TRUE(connect(QStringLiteral("Provider=MSDASQL;Server=h;PWD=x.dsn"))
                    .contains(QStringLiteral("\".dsn\"")));
}

// The marker does leave its mark when a key of its own names it: the test above can fail.
TEST_F(MarkerLibrary, AKeyOfItsOwnLoadsIt)
{
    const char *named[] = {
        "Provider=MSDASQL;Driver=<lib>",
        "Provider=MSDASQL;DSN=marcador;Server=h",
    };
    for (const char *each : named) {
        const QString text
            = QString::fromUtf8(each).replace(QStringLiteral("<lib>"), freshLibrary());
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(connect(text).isEmpty());
        EXPECT_TRUE(loaded());
    }
}

// A password holding ';', '=', '}' and '{', quoted in the OLE DB way, logs in through psqlODBC.
TEST(OdbcPassword, AQuotedPasswordReachesTheServerWhole)
{
    TestDatabase odbc(Engine::Odbc);
    JUNTAMESA_SKIP_UNLESS_AVAILABLE(odbc);
    const QString role = QStringLiteral("juntamesa_senha_citada");
    odbc.exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
    odbc.exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'a;b=c}d{e'").arg(role));
    QString text;
    const ConnectionString given = ConnectionString::parse(odbc.connectionString());
    for (const auto &entry : given.entries()) {
        if (entry.key != QStringLiteral("UID") && entry.key != QStringLiteral("PWD"))
            text += entry.key + u'=' + entry.value + u';';
    }
    text += QStringLiteral(R"(UID=%1;PWD="a;b=c}d{e")").arg(role);
    QString answer;
    {
        AdoConnection connection;
        connection.setConnectionString(text);
        try {
            connection.setConnected(true);
            QSqlQuery query(connection.database());
            if (query.exec(QStringLiteral("SELECT current_user")) && query.next())
                answer = query.value(0).toString();
        } catch (const DatabaseError &error) {
            answer = error.message();
        }
    }
    odbc.exec(QStringLiteral("DROP ROLE %1").arg(role));
    EXPECT_EQ(answer, role);
}

} // namespace
