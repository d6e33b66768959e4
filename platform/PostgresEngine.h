#pragma once

#include "platform/DatabaseEngine.h"

struct pg_conn;

namespace juntamesa {

// PostgreSQL, through libpq (Qt's PostgreSQL driver) or through ODBC; the native cancel and the
// notice of a lost session need libpq's connection.
class PostgresEngine final : public DatabaseEngine
{
public:
    static const PostgresEngine &instance();

    bool serves(QSqlDriver::DbmsType type) const override { return type == QSqlDriver::PostgreSQL; }
    Dialect dialect() const override { return Dialect::PostgreSQL; }
    QString name() const override { return QStringLiteral("PostgreSQL"); }
    const QString &textOf(const DialectTexts &texts) const override { return texts.postgresql; }
    ChangeSignal changeSignal() const override { return ChangeSignal::Notifications; }
    QStringList waitLimitStatements(int seconds) const override;
    void setUpSession(AdoConnection &connection) const override;
    void receiveNotices(AdoConnection &connection) const override;
    bool lowerCaseNames() const override { return true; }
    bool readsWholeResults() const override { return true; }
    NativeCancel nativeCancel(const QSqlDatabase &db) const override;
    bool sessionEnded(const QSqlDatabase &db) const override;
    bool commitsWaitForStandbys() const override { return true; }
    Durability durability(AdoConnection &connection) const override;
    QVariant schemaVersion(AdoConnection &connection) const override;
    bool hasColumn(AdoConnection &connection, const QString &table,
                   const QString &column) const override;
    QString schemaName() const override { return QStringLiteral("postgresql"); }

    // libpq, under Qt's driver and under psqlODBC alike, uses OpenSSL on the thread that
    // connects, and OpenSSL frees that thread's state in a thread-exit handler. A thread that
    // ends while the process exits can run that handler after OpenSSL's own clean-up, when it no
    // longer frees anything; a thread that connected calls this as it ends, before its exit
    // handlers.
    static void releaseThreadState();

private:
    PostgresEngine() = default;
};

// The libpq connection of a connection of Qt's PostgreSQL driver; null for any other.
pg_conn *nativePostgres(const QSqlDatabase &db);

} // namespace juntamesa
