#include "platform/AdoConnection.h"

#include "platform/AdoStatement.h"
#include "platform/ConnectionString.h"
#include "platform/DatabaseError.h"
#include "platform/DriverLog.h"
#include "platform/PostgresConnectOptions.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace juntamesa {

namespace {

struct DriverSettings
{
    QString driver;
    QString databaseName;
    QString host;
    int port = -1;
    QString user;
    QString password;
    QString options;
    QString description;
    int servers = 1;
};

// Keys are tried in the order given and the first one present wins, even with an empty value: when
// User ID and UID are both there, UID is ignored.
QString firstOf(const ConnectionString &text, std::initializer_list<QStringView> keys)
{
    for (const QStringView key : keys) {
        if (const auto value = text.value(key))
            return *value;
    }
    return {};
}

// A name matches whole or followed by a dot, in any case: "MSDAORA.1" and "msdaora" match MSDAORA,
// "MSDAORA1" does not.
bool isOneOf(const QString &provider, std::initializer_list<QStringView> names)
{
    for (const QStringView name : names) {
        if (provider.compare(name, Qt::CaseInsensitive) == 0
            || provider.startsWith(name.toString() + u'.', Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// A day at the most: the engines take the limit in milliseconds, in an int.
constexpr int kMostSeconds = 86400;

int secondsOf(const ConnectionString &text, QStringView key, int fallback)
{
    const auto value = text.value(key);
    if (!value)
        return fallback;
    bool ok = false;
    const int number = value->trimmed().toInt(&ok);
    if (!ok || number <= 0 || number > kMostSeconds)
        throw DatabaseError(QStringLiteral("O valor de %1 na string de conexão deve ser um número "
                                           "inteiro de segundos de 1 a %2: %3")
                                .arg(key.toString())
                                .arg(kMostSeconds)
                                .arg(*value));
    return number;
}

// An empty host with port 5432 and database vendas gives "servidor local:5432, banco vendas".
QString serverDescription(const QString &host, const QString &port, const QString &database)
{
    QString text = QStringLiteral("servidor ") + (host.isEmpty() ? QStringLiteral("local") : host);
    if (!port.isEmpty())
        text += u':' + port;
    if (!database.isEmpty())
        text += QStringLiteral(", banco ") + database;
    return text;
}

// libpq gives up on a connection attempt, on an unanswered send (tcp_user_timeout) and on an
// idle peer that is gone (keepalives, about 11 s) by itself.
QString postgresOptions(int connectTimeout, int waitLimit)
{
    // connect_timeout counts seconds and tcp_user_timeout milliseconds: a limit of 30 becomes 30
    // in the first and 30000 in the second. A connect timeout of 1 is raised to 2.
    return QStringLiteral("connect_timeout=%1;keepalives=1;keepalives_idle=5;"
                          "keepalives_interval=2;keepalives_count=3;tcp_user_timeout=%2;"
                          "application_name=juntamesa")
        .arg(qMax(2, connectTimeout))
        .arg(waitLimit * 1000);
}

void setPostgreSQL(DriverSettings &settings, const ConnectionString &text, int waitLimit)
{
    settings.driver = QStringLiteral("QPSQL");
    const PostgresConnectOptions server = postgresConnectOptions(text);
    settings.host = server.host;
    settings.port = server.port;
    settings.servers = int(server.host.count(u',')) + 1;
    settings.databaseName = firstOf(text, {u"Database", u"Initial Catalog"});
    const QString port = firstOf(text, {u"Port"});
    settings.options = postgresOptions(secondsOf(text, u"Connect Timeout", waitLimit), waitLimit)
        + server.options;
    settings.description = serverDescription(settings.host, port, settings.databaseName);
}

// ODBC takes the login from its own connection string, written in ODBC's quoting so that the
// driver manager sees the keys we see: Driver, DSN, FILEDSN and SAVEFILE come only from keys of
// their own. The driver manager's login timeout bounds the connection attempt where the driver
// honours it.
void setOdbc(DriverSettings &settings, const ConnectionString &text, int waitLimit)
{
    settings.driver = QStringLiteral("QODBC");
    try {
        settings.databaseName
            = text.toOdbcString({QStringLiteral("Provider"), QStringLiteral("Command Timeout")});
    } catch (const std::invalid_argument &key) {
        throw DatabaseError(QStringLiteral("A chave %1 não pode ir para o ODBC: ela se repete na "
                                           "string de conexão ou tem um destes caracteres: "
                                           "[]{}(),;?*=!@")
                                .arg(QString::fromStdString(key.what())));
    }
    // Qt's ODBC driver puts "FILEDSN=" before a string that holds ".dsn" anywhere.
    if (settings.databaseName.contains(QStringLiteral(".dsn"), Qt::CaseInsensitive))
        throw DatabaseError(QStringLiteral("A string de conexão ODBC não pode conter \".dsn\": o "
                                           "driver ODBC a leria como o nome de um arquivo "
                                           "FILEDSN."));
    settings.user.clear();
    settings.password.clear();
    settings.options
        = QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1").arg(waitLimit);
    const QString dsn = firstOf(text, {u"DSN"});
    settings.description = dsn.isEmpty()
        ? serverDescription(firstOf(text, {u"Server", u"Host"}), firstOf(text, {u"Port"}),
                            firstOf(text, {u"Database"}))
        : QStringLiteral("fonte de dados ODBC ") + dsn;
}

// Data Source is a plain path wherever it is opened (SQLite is given a URI of our own making),
// so a "file:" URI, which SQLite would read one way and a path another, is refused.
QString sqlitePathOf(const ConnectionString &text)
{
    const QString path = firstOf(text, {u"Data Source", u"Database"}).trimmed();
    if (path.isEmpty())
        throw DatabaseError(QStringLiteral("A string de conexão do SQLite não tem Data Source: "
                                           "informe o caminho do arquivo do banco de dados."));
    if (path.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive))
        throw DatabaseError(QStringLiteral("Data Source do SQLite é o caminho de um arquivo, não "
                                           "uma URI file: (%1).")
                                .arg(path));
    if (path.contains(QChar(0)))
        throw DatabaseError(QStringLiteral("O caminho em Data Source tem um caractere NUL."));
    return QFileInfo(path).absoluteFilePath();
}

DriverSettings settingsFor(const ConnectionString &text, const QString &provider, int waitLimit)
{
    DriverSettings settings;
    settings.user = firstOf(text, {u"User ID", u"UID", u"User"});
    settings.password = firstOf(text, {u"Password", u"PWD"});
    if (isOneOf(provider, {u"SQLite"})) {
        settings.driver = QStringLiteral("QSQLITE");
        settings.databaseName = sqlitePathOf(text);
        settings.description = QStringLiteral("arquivo ") + settings.databaseName;
    } else if (isOneOf(provider, {u"PostgreSQL", u"PgOleDb", u"Npgsql"})) {
        setPostgreSQL(settings, text, waitLimit);
    } else if (isOneOf(provider, {u"MSDASQL"})) {
        setOdbc(settings, text, waitLimit);
    } else if (isOneOf(provider, {u"MSDAORA", u"OraOLEDB"})) {
        settings.driver = QStringLiteral("QOCI");
        settings.databaseName = firstOf(text, {u"Data Source"});
        settings.description = QStringLiteral("banco Oracle ") + settings.databaseName;
    } else {
        throw DatabaseError(
            QStringLiteral("Provedor de banco de dados não suportado: %1. Use SQLite, PostgreSQL, "
                           "MSDASQL (ODBC) ou MSDAORA.1 (Oracle).")
                .arg(provider));
    }
    return settings;
}

// Qt's connection registry is shared by the whole process, and adding a name twice replaces the
// first connection. The atomic counter keeps names distinct across threads: juntamesa-1,
// juntamesa-2.
QString nextConnectionName()
{
    static std::atomic<unsigned> counter {0};
    return QStringLiteral("juntamesa-%1").arg(++counter);
}

// Faults after which the session is not used again: the server's session is gone, or SQLite's
// handle met its file unwritable or damaged and must open it afresh once that is mended.
bool isSessionFault(Fault fault)
{
    // Other faults, such as Locked, concern the statement and leave the session in use.
    switch (fault) {
    case Fault::ServerGone:
    case Fault::NoAnswer:
    case Fault::ReadOnly:
    case Fault::IoError:
    case Fault::Damaged:
        return true;
    default:
        return false;
    }
}

// A store made here is readable by its owner only, whatever the umask; SQLite gives its
// journal, write-ahead log and shared memory the file's own mode.
void createPrivateFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}

// SQLite opens the path read-write, creating it only when asked, through a URI.
QString sqliteUri(const QString &path, bool create)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)
        + (create ? QStringLiteral("?mode=rwc") : QStringLiteral("?mode=rw"));
}

} // namespace

// Counts the cancels still running on threads of their own. Each such thread shares ownership with
// the connection, because a detached thread may outlive it.
struct AdoConnection::PendingCancels
{
    std::mutex mutex;
    std::condition_variable done;
    int inFlight = 0;
};

AdoConnection::AdoConnection(QString defaultProvider)
    : m_defaultProvider(std::move(defaultProvider))
    , m_pendingCancels(std::make_shared<PendingCancels>())
{
    routeDriverWarnings();
}

AdoConnection::~AdoConnection()
{
    close();
}

void AdoConnection::setConnected(bool active)
{
    // Stored before open() can throw: after a failed attempt the connection still counts as
    // wanted, and reconnectIfBroken() tries again.
    m_wanted = active;
    if (active == connected())
        return;
    if (active)
        open();
    else
        close();
}

bool AdoConnection::connected() const
{
    return !m_name.isEmpty() && m_database.isOpen();
}

QSqlDatabase AdoConnection::database() const
{
    if (m_name.isEmpty())
        throw DatabaseError(QStringLiteral("A conexão com o banco de dados não está ativa."));
    return m_database;
}

// Having no session is not being broken. A fault already recorded in m_lost answers without asking
// the engine.
bool AdoConnection::isBroken() const
{
    if (m_name.isEmpty())
        return false;
    if (m_lost)
        return true;
    return m_engine->sessionEnded(m_database);
}

void AdoConnection::reconnectIfBroken()
{
    // Inside a transaction a new session would lack the statements already run, and the later ones
    // could be committed without them.
    if (m_inTransaction || !m_wanted)
        return;
    if (m_name.isEmpty()) {
        open();
    } else if (isBroken()) {
        close();
        open();
    }
}

AdoConnection::CallDeadline::CallDeadline(AdoConnection &connection)
    : m_connection(connection.m_callStart ? nullptr : &connection)
{
    if (m_connection)
        m_connection->m_callStart = std::chrono::steady_clock::now();
}

AdoConnection::CallDeadline::~CallDeadline()
{
    if (m_connection)
        m_connection->m_callStart.reset();
}

// A call past its limit still runs its next statement under a watch, which cancels it at once
// unless it needs no wait.
std::chrono::milliseconds AdoConnection::watchLimit(std::chrono::seconds limit) const
{
    using namespace std::chrono;
    if (!m_callStart)
        return limit;
    const auto left = duration_cast<milliseconds>(*m_callStart + m_waitLimit - steady_clock::now());
    return std::clamp(left, milliseconds(1), duration_cast<milliseconds>(limit));
}

void AdoConnection::open()
{
    const CallDeadline deadline(*this);
    if (m_beforeConnect)
        m_beforeConnect(*this);
    ConnectionString text;
    try {
        text = ConnectionString::parse(m_connectionString);
    } catch (const std::invalid_argument &) {
        throw DatabaseError(QStringLiteral("String de conexão inválida."));
    }
    const QString provider = text.valueOr(u"Provider", m_defaultProvider);
    m_waitLimit
        = std::chrono::seconds(secondsOf(text, u"Command Timeout", int(DefaultWaitLimit.count())));
    DriverSettings settings = settingsFor(text, provider, int(m_waitLimit.count()));
    m_description = settings.description;
    m_serverCount = settings.servers;
    if (!QSqlDatabase::isDriverAvailable(settings.driver)) {
        throw DatabaseError(
            QStringLiteral("O driver %1 do provedor %2 não está instalado neste terminal.")
                .arg(settings.driver, provider));
    }
    m_sqlitePath = settings.driver == QStringLiteral("QSQLITE")
        ? QFileInfo(settings.databaseName).absoluteFilePath()
        : QString();
    m_mayWriteSchema = m_createMissingFile;
    m_createdFile = false;
    if (!m_sqlitePath.isEmpty()) {
        const bool exists = QFileInfo::exists(m_sqlitePath);
        const bool create = m_createMissingFile || m_embeddedDefault;
        m_createdFile = !exists;
        if (!exists && !create)
            throw DatabaseError(staffText(Fault::FileMissing, m_sqlitePath, {}), {},
                                Fault::FileMissing);
        m_mayWriteSchema = m_createMissingFile || !exists;
        if (!exists)
            createPrivateFile(m_sqlitePath);
        settings.databaseName = sqliteUri(m_sqlitePath, create);
        settings.options = QStringLiteral("QSQLITE_OPEN_URI");
    }
    m_name = nextConnectionName();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(settings.driver, m_name);
        db.setDatabaseName(settings.databaseName);
        db.setHostName(settings.host);
        db.setPort(settings.port);
        db.setUserName(settings.user);
        db.setPassword(settings.password);
        db.setConnectOptions(settings.options);
        if (!db.open()) {
            const QSqlError error = db.lastError();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            m_name.clear();
            const QString engine = withoutPassword(engineTextOf(error));
            const Fault fault = classifyFault(error.nativeErrorCode(), engine);
            const QString staff = fault == Fault::Other
                ? QStringLiteral("Não foi possível conectar ao banco de dados (%1). (%2)")
                      .arg(m_description, engine)
                : staffText(fault, m_description, engine, int(m_waitLimit.count()));
            throw DatabaseError(staff, error.nativeErrorCode(), fault);
        }
        m_engine = &DatabaseEngine::of(db.driver());
        m_database = db;
    }
    m_lost = false;
    try {
        rememberFile();
        prepareCancel();
        m_engine->receiveNotices(*this);
        applyWaitLimit();
        if (m_afterConnect)
            m_afterConnect(*this);
    } catch (...) {
        close();
        throw;
    }
    ++m_sessionsOpened;
}

// The password value of every "Password=..." or "PWD=..." a driver echoes, quoted or not (a
// braced one with its doubled "}}", as the ODBC string is written); the same letters elsewhere
// in the text (a user name, a word) stay as they are.
QString AdoConnection::withoutPassword(QString text) const
{
    static const QRegularExpression assignment(
        QStringLiteral(
            R"((\b(?:password|pwd)\s*=\s*)('(?:[^'\\]|\\.)*'|"[^"]*"|\{(?:[^}]|\}\})*\}|[^\s;]*))"),
        QRegularExpression::CaseInsensitiveOption);
    text.replace(assignment, QStringLiteral("\\1****"));
    return text;
}

// Moves the query out of the map, so two users of the same text never share one; the second finds
// nothing until the first is kept again. A caller that holds an earlier session's name gets
// nothing either.
std::optional<QSqlQuery> AdoConnection::takePrepared(const QString &session, const QString &sql)
{
    const auto kept = m_prepared.find(sql);
    if (session != m_name || kept == m_prepared.end())
        return std::nullopt;
    std::optional<QSqlQuery> query(std::move(kept->second));
    m_prepared.erase(kept);
    return query;
}

// The texts are the code's own, so the number kept is bounded by them; the cap guards against
// a text built at run time.
void AdoConnection::keepPrepared(const QString &session, const QString &sql, QSqlQuery &&query)
{
    constexpr std::size_t MostKept = 256;
    // A query prepared in a session since closed carries the old name and is refused. If the text
    // is already kept, try_emplace leaves the kept query in place.
    if (m_keepsPrepared && session == m_name && !m_name.isEmpty() && m_prepared.size() < MostKept)
        m_prepared.try_emplace(sql, std::move(query));
}

void AdoConnection::close()
{
    if (m_name.isEmpty())
        return;
    m_watchdog.setCancel({});
    m_watchdog.setAbandon({});
    for (AdoStatement *statement : std::as_const(m_statements))
        statement->release();
    m_prepared.clear();
    m_sessionState.reset();
    {
        QSqlDatabase db = std::exchange(m_database, QSqlDatabase());
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_name.clear();
    m_inTransaction = false;
    m_committed = false;
    m_unreplicated = false;
    m_lost = false;
    m_file.reset();
    m_engine = &DatabaseEngine::of(Dialect::Unknown);
}

// A cancel that waits for the server's answer runs on a thread of its own, so that a server that
// does not answer it either cannot hold the watchdog back from abandoning the session.
void AdoConnection::prepareCancel()
{
    DatabaseEngine::NativeCancel native = m_engine->nativeCancel(m_database);
    if (native.cancel && native.cancelWaitsForServer) {
        native.cancel = [cancel = std::move(native.cancel), pending = m_pendingCancels] {
            {
                std::lock_guard lock(pending->mutex);
                // Raised before the thread starts; if the thread raised it, settleCancel() could
                // still see 0 and let the next statement run into the cancel.
                ++pending->inFlight;
            }
            std::thread([cancel, pending] {
                cancel();
                std::lock_guard lock(pending->mutex);
                --pending->inFlight;
                pending->done.notify_all();
            }).detach();
        };
    }
    m_watchdog.setCancel(std::move(native.cancel));
    m_watchdog.setAbandon(std::move(native.abandon));
}

// The identity of the SQLite file opened, so that a file replaced under its path is noticed.
void AdoConnection::rememberFile()
{
    struct stat file
    {
    };
    // Inode numbers are unique only within a device, so both are kept. For other engines, or when
    // stat fails, m_file stays empty and checkSameFile() has nothing to compare.
    if (!m_sqlitePath.isEmpty() && ::stat(QFile::encodeName(m_sqlitePath).constData(), &file) == 0)
        m_file = FileIdentity {quint64(file.st_dev), quint64(file.st_ino)};
}

// A cancel that never arrives (a server that answers nothing) is waited for no longer than the
// limit: that session is abandoned anyway.
void AdoConnection::settleCancel()
{
    // Runs before a statement starts: a cancel aimed at the previous one may still be on its way
    // and would stop the new one instead.
    std::unique_lock lock(m_pendingCancels->mutex);
    m_pendingCancels->done.wait_for(lock, m_waitLimit,
                                    [this] { return m_pendingCancels->inFlight == 0; });
}

// An open session gets the engine's statements at once. The value lasts until the next open(),
// which takes the limit from the connection string or the default.
void AdoConnection::setWaitLimit(std::chrono::seconds limit)
{
    m_waitLimit = limit;
    if (connected())
        applyWaitLimit();
}

void AdoConnection::applyWaitLimit()
{
    for (const QString &sql : m_engine->waitLimitStatements(int(m_waitLimit.count())))
        execute(sql);
}

void AdoConnection::checkSameFile()
{
    if (!m_file)
        return;
    struct stat file
    {
    };
    const bool exists = ::stat(QFile::encodeName(m_sqlitePath).constData(), &file) == 0;
    const bool same
        = exists && quint64(file.st_dev) == m_file->device && quint64(file.st_ino) == m_file->inode;
    if (same && file.st_size > 0)
        return;
    close();
    // Truncated under this connection: its pages are gone, and no schema may be written anew.
    if (same)
        throw DatabaseError(staffText(Fault::NotADatabase, m_description, {}), {},
                            Fault::NotADatabase);
    const Fault fault = exists ? Fault::FileReplaced : Fault::FileMissing;
    throw DatabaseError(
        staffText(fault, exists ? QStringLiteral("arquivo ") + m_sqlitePath : m_sqlitePath, {}), {},
        fault);
}

void AdoConnection::fail(const QSqlError &error, const QueryWatchdog::Watch &watch,
                         std::chrono::seconds limit)
{
    QString engine = withoutPassword(engineTextOf(error));
    Fault fault = classifyFault(error.nativeErrorCode(), engine);
    const int seconds = int((limit.count() > 0 ? limit : m_waitLimit).count());
    // Qt refuses a statement on a driver whose session is gone without a text of its own.
    if (fault == Fault::Other && error.databaseText().isEmpty() && error.driverText().isEmpty()
        && (!m_database.isOpen() || isBroken()))
        fault = Fault::ServerGone;
    if (watch.abandoned()) {
        // libpq reports the socket this terminal shut as a server that closed it.
        fault = Fault::NoAnswer;
        engine = QStringLiteral("sem resposta; a sessão foi encerrada por este terminal %1 s "
                                "depois do limite")
                     .arg(QueryWatchdog::AbandonGrace.count());
    } else if (watch.fired()) {
        fault = Fault::Locked;
    }
    m_lost = m_lost || isSessionFault(fault);
    throw DatabaseError(staffText(fault, m_description, engine, seconds), error.nativeErrorCode(),
                        fault);
}

void AdoConnection::execute(const QString &sql)
{
    runStatement(sql, watchLimit(m_waitLimit));
}

bool AdoConnection::runStatement(const QString &sql, std::chrono::milliseconds limit)
{
    QSqlQuery query(database());
    settleCancel();
    QueryWatchdog::Watch watch(&m_watchdog, limit);
    if (!query.exec(sql))
        fail(query.lastError(), watch, m_waitLimit);
    return watch.fired();
}

// A rollback is never cut short by its call's deadline: it ends the waits, and lets go of the
// locks the call took.
bool AdoConnection::runTransactionStep(DatabaseEngine::TransactionStep step,
                                       bool (QSqlDatabase::*call)())
{
    const std::chrono::milliseconds limit = step == DatabaseEngine::TransactionStep::Rollback
        ? std::chrono::milliseconds(m_waitLimit)
        : watchLimit(m_waitLimit);
    const QString statement = m_engine->transactionStatement(step);
    if (!statement.isEmpty())
        return runStatement(statement, limit);
    QSqlDatabase db = database();
    settleCancel();
    QueryWatchdog::Watch watch(&m_watchdog, limit);
    if (!(db.*call)())
        fail(db.lastError(), watch, m_waitLimit);
    return watch.fired();
}

// Transactions do not nest: a second begin is ignored, and the first commit ends the whole. The
// flag is raised only after the step succeeds, so a failed begin leaves nothing to commit or roll
// back.
void AdoConnection::beginTrans()
{
    if (m_inTransaction)
        return;
    checkSameFile();
    m_committed = false;
    retryingLostSession([this] {
        runTransactionStep(DatabaseEngine::TransactionStep::Begin, &QSqlDatabase::transaction);
    });
    m_inTransaction = true;
}

// A commit that meets a lost or silent server may have reached it: its outcome is unknown. One
// that succeeds only once its wait was cut (the client's cancel, the server's statement timeout
// or its notice) is on the primary alone: a commit waits that long only for its standby.
void AdoConnection::commitTrans()
{
    if (!m_inTransaction)
        return;
    m_unreplicated = false;
    const auto started = std::chrono::steady_clock::now();
    bool cut = false;
    try {
        cut = runTransactionStep(DatabaseEngine::TransactionStep::Commit, &QSqlDatabase::commit);
    } catch (DatabaseError &error) {
        if (error.fault() == Fault::ServerGone || error.fault() == Fault::NoAnswer) {
            m_inTransaction = false;
            error.setOutcomeUnknown();
        }
        throw;
    }
    m_inTransaction = false;
    m_committed = true;
    const bool lasted = std::chrono::steady_clock::now() - started >= m_waitLimit;
    if (m_engine->commitsWaitForStandbys() && (cut || m_unreplicated || lasted))
        throw DatabaseError(
            staffText(Fault::NotReplicated, m_description, {}, int(m_waitLimit.count())), {},
            Fault::NotReplicated);
}

void AdoConnection::rollbackTrans()
{
    if (!m_inTransaction)
        return;
    // Cleared before the step runs, so that even a failed rollback leaves the transaction and lets
    // reconnectIfBroken() replace the session.
    m_inTransaction = false;
    runTransactionStep(DatabaseEngine::TransactionStep::Rollback, &QSqlDatabase::rollback);
}

} // namespace juntamesa
