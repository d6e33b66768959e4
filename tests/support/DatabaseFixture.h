#pragma once

#include "platform/AdoConnection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace juntamesa::testing {

// The engines every database test runs on: a temporary SQLite file always; PostgreSQL and
// PostgreSQL through ODBC when the test command started its server (JUNTAMESA_TEST_PG holds the
// connection string of its maintenance database). JUNTAMESA_REQUIRE_ENGINES=1 turns a missing
// engine into a failure, so that CI never passes by skipping.
enum class Engine { SQLite, PostgreSQL, Odbc };

std::string engineName(const ::testing::TestParamInfo<Engine> &info);
std::vector<Engine> allEngines(); // SQLite, PostgreSQL, ODBC
std::vector<Engine> serverEngines(); // SQLite and PostgreSQL

// True under JUNTAMESA_REQUIRE_ENGINES=1, as the test command sets it.
bool enginesRequired();

// Skips the test with the reason when the database's engine is not there, or fails it when the
// engines are required; in a test body or SetUp.
#define JUNTAMESA_SKIP_UNLESS_AVAILABLE(database)                                                  \
    do {                                                                                           \
        if (!(database).unavailable().isEmpty()) {                                                 \
            if (::juntamesa::testing::enginesRequired())                                           \
                FAIL() << "engine required but unavailable: "                                      \
                       << (database).unavailable().toStdString();                                  \
            GTEST_SKIP() << (database).unavailable().toStdString();                                \
        }                                                                                          \
    } while (false)

// A fresh, empty database with the schema for one test; the data service's connection string
// (JUNTAMESA_CONEXAO) points at it while the test runs.
class TestDatabase
{
public:
    explicit TestDatabase(Engine engine);
    // A SQLite database at the given path, created with the schema.
    explicit TestDatabase(const QString &sqliteFile);
    ~TestDatabase();

    // Empty when the engine is there; otherwise why not.
    const QString &unavailable() const { return m_unavailable; }
    const QString &connectionString() const { return m_connectionString; }
    Engine engine() const { return m_engine; }

    // A connection of the test's own, for arranging rows and checking results.
    AdoConnection &admin();
    // Closes the test's own connection (the next use opens it again), so that SQLite folds its
    // write-ahead log into the file and leaves the file alone.
    void closeAdmin() { m_admin.reset(); }
    void exec(const QString &sql);
    void execScript(const QStringList &statements);
    // All rows of a query, each value as text ("" for NULL); fails the test on an error.
    QList<QStringList> rows(const QString &sql);
    QString scalar(const QString &sql);

private:
    void prepare();

    Engine m_engine;
    QString m_unavailable;
    QString m_connectionString;
    QString m_sqliteFile;
    std::unique_ptr<AdoConnection> m_admin;
};

// Base of parameterised database tests: a fresh database per test and the data module
// rdmJuntarMesa created and connected to it.
class DataServiceTest : public ::testing::TestWithParam<Engine>
{
protected:
    void SetUp() override;
    void TearDown() override;

    TestDatabase &db() { return *m_db; }

private:
    std::unique_ptr<TestDatabase> m_db;
};

} // namespace juntamesa::testing
