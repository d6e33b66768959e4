#pragma once

#include "platform/DatabaseEngine.h"

namespace juntamesa {

// Oracle, through Qt's OCI driver or ODBC: no session-wide limit for row locks, the schema from
// the point-of-sale's own scripts.
class OracleEngine final : public DatabaseEngine
{
public:
    static const OracleEngine &instance();

    bool serves(QSqlDriver::DbmsType type) const override { return type == QSqlDriver::Oracle; }
    Dialect dialect() const override { return Dialect::Oracle; }
    QString name() const override { return QStringLiteral("Oracle"); }
    const QString &textOf(const DialectTexts &texts) const override { return texts.oracle; }

private:
    OracleEngine() = default;
};

} // namespace juntamesa
