#pragma once

#include "platform/DatabaseEngine.h"

struct sqlite3;

namespace juntamesa {

// SQLite, the terminal's embedded database: a file, readied per session by PRAGMAs.
class SqliteEngine final : public DatabaseEngine
{
public:
    static const SqliteEngine &instance();

    bool serves(QSqlDriver::DbmsType type) const override { return type == QSqlDriver::SQLite; }
    Dialect dialect() const override { return Dialect::SQLite; }
    QString name() const override { return QStringLiteral("SQLite"); }
    const QString &textOf(const DialectTexts &texts) const override;
    ChangeSignal changeSignal() const override { return ChangeSignal::CommitCounter; }
    QStringList waitLimitStatements(int seconds) const override;
    QString transactionStatement(TransactionStep step) const override;
    void setUpSession(AdoConnection &connection) const override;
    bool embedded() const override { return true; }
    NativeCancel nativeCancel(const QSqlDatabase &db) const override;
    Durability durability(AdoConnection &connection) const override;
    QVariant schemaVersion(AdoConnection &connection) const override;
    QString schemaName() const override { return QStringLiteral("sqlite"); }

private:
    SqliteEngine() = default;
};

// The sqlite3 handle of a connection of Qt's SQLite driver; null for any other.
sqlite3 *nativeSqlite(const QSqlDatabase &db);

} // namespace juntamesa
