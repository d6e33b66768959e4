// Which engine object a driver's database type selects, and which of a statement's texts each
// engine runs, for the engines no test server stands for here as well.
#include "platform/DatabaseEngine.h"

#include <gtest/gtest.h>

using namespace juntamesa;

namespace {

// Several driver types may share one dialect: Sybase and SQL Server both expect MSSql, and a type
// without an engine of its own, such as MySQL, expects Unknown.
struct Selection
{
    const char *name;
    QSqlDriver::DbmsType type;
    Dialect dialect;
};

const Selection kSelections[] = {
    {"sqlite", QSqlDriver::SQLite, Dialect::SQLite},
    {"postgresql", QSqlDriver::PostgreSQL, Dialect::PostgreSQL},
    {"sql_server", QSqlDriver::MSSqlServer, Dialect::MSSql},
    {"sybase_speaks_sql_server", QSqlDriver::Sybase, Dialect::MSSql},
    {"oracle", QSqlDriver::Oracle, Dialect::Oracle},
    {"mysql_is_unknown", QSqlDriver::MySqlServer, Dialect::Unknown},
    {"no_type_is_unknown", QSqlDriver::UnknownDbms, Dialect::Unknown},
};

class EngineSelection : public ::testing::TestWithParam<Selection>
{
};

TEST_P(EngineSelection, DriverTypeSelectsTheEngineOfItsDialect)
{
    const DatabaseEngine &engine = DatabaseEngine::of(GetParam().type);
    EXPECT_EQ(engine.dialect(), GetParam().dialect);
    // Compares addresses, not values: asking by dialect and asking by driver type have to return
    // the same object. Two equal copies would still pass the check above and fail here.
    EXPECT_EQ(&DatabaseEngine::of(GetParam().dialect), &engine);
}

INSTANTIATE_TEST_SUITE_P(Types, EngineSelection, ::testing::ValuesIn(kSelections),
                         [](const auto &info) { return std::string(info.param.name); });

struct Choice
{
    const char *name;
    Dialect dialect;
    DialectTexts texts;
    const char *expected;
};

// The members stand in the order Oracle, SQL Server, PostgreSQL, SQLite, and each text differs, so
// the result shows which one was picked.
const DialectTexts kAll {QStringLiteral("ora"), QStringLiteral("ms"), QStringLiteral("pg"),
                         QStringLiteral("lite")};
// The last member is left empty, as for a statement with no SQLite text; forDialect then gives
// SQLite the Oracle text, "ora".
const DialectTexts kNoSqlite {
    QStringLiteral("ora"), QStringLiteral("ms"), QStringLiteral("pg"), {}};

// Unknown expects "ms": a database without an engine of its own gets the SQL Server text, not an
// empty one.
const Choice kChoices[] = {
    {"sqlite_runs_its_own", Dialect::SQLite, kAll, "lite"},
    {"sqlite_without_its_own_runs_oracles", Dialect::SQLite, kNoSqlite, "ora"},
    {"postgresql_runs_its_own", Dialect::PostgreSQL, kAll, "pg"},
    {"sql_server_runs_its_own", Dialect::MSSql, kAll, "ms"},
    {"oracle_runs_its_own", Dialect::Oracle, kAll, "ora"},
    {"unknown_runs_the_stored_default", Dialect::Unknown, kAll, "ms"},
};

class TextChoice : public ::testing::TestWithParam<Choice>
{
};

TEST_P(TextChoice, EngineRunsItsTextOfTheStatement)
{
    EXPECT_EQ(GetParam().texts.forDialect(GetParam().dialect).toStdString(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Dialects, TextChoice, ::testing::ValuesIn(kChoices),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
