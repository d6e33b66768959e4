#pragma once

#include "platform/DatabaseEngine.h"

namespace juntamesa {

// SQL Server (and Sybase), reached through ODBC: the session's lock wait is its only limit, and
// no cancel reaches a running statement.
class SqlServerEngine final : public DatabaseEngine
{
public:
    static const SqlServerEngine &instance();

    bool serves(QSqlDriver::DbmsType type) const override
    {
        return type == QSqlDriver::MSSqlServer || type == QSqlDriver::Sybase;
    }
    Dialect dialect() const override { return Dialect::MSSql; }
    QString name() const override { return QStringLiteral("SQL Server"); }
    const QString &textOf(const DialectTexts &texts) const override { return texts.mssql; }
    QStringList waitLimitStatements(int seconds) const override;

private:
    SqlServerEngine() = default;
};

} // namespace juntamesa
