/*
 * Keeps audit entries as JSON files on the terminal until they are removed or set aside, in a
 * separate folder for each database identity. An entry is written under a temporary name, flushed
 * and renamed, so a reader finds a complete file or none. Whoever works on an entry holds a file
 * lock through an OutboxClaim, whose destruction releases it. pending lists what is waiting, claim
 * takes one entry, and then remove deletes it or setAside stores it with the reason for its
 * refusal. Failures to store an entry are thrown as DatabaseError.
 */
#include "shared/fiscal/AuditOutbox.h"

#include "platform/ConnectionString.h"
#include "platform/DatabaseError.h"
#include "platform/RegularFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace juntamesa {

namespace {

// Entries are found by this ending, so a half-written "<id>.auditoria.gravando" is not taken for
// one.
const QString Suffix = QStringLiteral(".auditoria");
// An entry set aside, and the reason the database gave for refusing it.
const QString AsideSuffix = QStringLiteral(".recusada");
const QString ReasonSuffix = QStringLiteral(".motivo");
// Keeps whole seconds: an entry stamped 14:05:09.700 is read back as 14:05:09. Changing the format
// would make files already on disk undecodable.
const QString StampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The texts of an entry in the order the file keeps them.
constexpr const char *TextKeys[]
    = {"CDFILIAL",   "CDLOJA",      "CDCAIXA",  "CDOPERACAO", "CDOPERADOR",
       "NMOPERADOR", "VRPARAMETRO", "DSMOTIVO", "DSDETALHE"};

// The position must match TextKeys, since encode and decode pair key and field by index alone. A
// new text column has to be added to both lists at the same place.
QString *textField(AuditColumns &entry, int index)
{
    QString *fields[] = {&entry.CDFILIAL,    &entry.CDLOJA,     &entry.CDCAIXA,
                         &entry.CDOPERACAO,  &entry.CDOPERADOR, &entry.NMOPERADOR,
                         &entry.VRPARAMETRO, &entry.DSMOTIVO,   &entry.DSDETALHE};
    return fields[index];
}

// Takes a copy because textField hands out pointers to modifiable fields.
QByteArray encode(PendingAuditEntry entry)
{
    QJsonObject object;
    object.insert(QStringLiteral("OPERATIONID"), entry.operationId.toString(QUuid::WithoutBraces));
    object.insert(QStringLiteral("DTHRLOG"), entry.DTHRLOG.toString(StampFormat));
    for (int i = 0; i < int(std::size(TextKeys)); ++i)
        object.insert(QString::fromLatin1(TextKeys[i]), *textField(entry, i));
    // Absent keys read back as false and empty texts in decode, so an entry that awaits no commit
    // needs none of the three.
    if (entry.awaitsCommit) {
        object.insert(QStringLiteral("awaitsCommit"), true);
        object.insert(QStringLiteral("tableList"), entry.tableList);
        object.insert(QStringLiteral("undoneGroup"), entry.undoneGroup);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Bytes that are not a JSON object give an empty object, which then fails the check on id and
// time. Missing texts are accepted as empty.
std::optional<PendingAuditEntry> decode(const QByteArray &bytes)
{
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    PendingAuditEntry entry;
    entry.operationId = QUuid::fromString(object.value(QStringLiteral("OPERATIONID")).toString());
    entry.DTHRLOG
        = QDateTime::fromString(object.value(QStringLiteral("DTHRLOG")).toString(), StampFormat);
    if (entry.operationId.isNull() || !entry.DTHRLOG.isValid())
        return std::nullopt;
    for (int i = 0; i < int(std::size(TextKeys)); ++i)
        *textField(entry, i) = object.value(QString::fromLatin1(TextKeys[i])).toString();
    entry.awaitsCommit = object.value(QStringLiteral("awaitsCommit")).toBool();
    entry.tableList = object.value(QStringLiteral("tableList")).toString();
    entry.undoneGroup = object.value(QStringLiteral("undoneGroup")).toString();
    return entry;
}

// The rename is durable only once the folder itself is flushed.
bool syncDirectory(const QString &directory)
{
    const int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// The SQLite file as the system finds it: a relative path, "." or ".." and links resolved.
QString sqliteIdentity(const ConnectionString &parsed)
{
    const QFileInfo file(parsed.valueOr(u"Data Source", QString()));
    // The canonical path is empty while the file does not exist, hence the fallback to the cleaned
    // absolute path.
    const QString real = file.canonicalFilePath();
    return QStringLiteral("sqlite:")
        + (real.isEmpty() ? QDir::cleanPath(file.absoluteFilePath()) : real);
}

// The servers (each with its port, in any order and letter case) and the database; the login,
// the wait limits and the other settings do not make another database.
QString postgresIdentity(const ConnectionString &parsed)
{
    const QStringList hosts = parsed.value(u"Host")
                                  .value_or(parsed.valueOr(u"Server", QString()))
                                  .toLower()
                                  .split(u',', Qt::SkipEmptyParts);
    const QStringList ports = parsed.valueOr(u"Port", QStringLiteral("5432")).split(u',');
    QStringList servers;
    // Hosts beyond the port list take its last port. "Host=B,a" with "Port=5433" gives
    // "a:5433,b:5433" after sorting, the same as "Host=a,b" would.
    for (qsizetype i = 0; i < hosts.size(); ++i)
        servers.append(hosts[i].trimmed() + u':' + ports.value(i, ports.constLast()).trimmed());
    servers.sort();
    servers.removeDuplicates();
    return QStringLiteral("postgresql:") + servers.join(u',') + u'/'
        + parsed.valueOr(u"Database", QString());
}

// The result is hashed into the folder name, so changing how it is built makes entries already
// kept under the old name unreachable. For other providers the string without its password serves;
// strings that cannot be parsed share "?".
QString databaseIdentity(const QString &connectionString)
{
    try {
        const ConnectionString parsed = ConnectionString::parse(connectionString);
        const QString provider = parsed.valueOr(u"Provider", QString()).toLower();
        if (provider == QStringLiteral("sqlite"))
            return sqliteIdentity(parsed);
        if (provider == QStringLiteral("postgresql"))
            return postgresIdentity(parsed);
        return parsed.toString({QStringLiteral("Password"), QStringLiteral("PWD")});
    } catch (const std::exception &) {
        return QStringLiteral("?");
    }
}

// Writes the whole file and flushes it to the disk; the reason when any step fails. Each step's
// answer is checked: a full disk may take the bytes into the cache and refuse them at the flush.
// A claimed file is locked before its first byte and left open in *claimedFd.
QString writeDurably(const QString &path, const QByteArray &bytes, int *claimedFd = nullptr)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return qt_error_string(errno);
    QString why;
    if (claimedFd && ::flock(fd, LOCK_EX | LOCK_NB) != 0)
        why = qt_error_string(errno);
    for (qsizetype done = 0; done < bytes.size() && why.isEmpty();) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno != EINTR)
            why = qt_error_string(errno);
        // A short write moves on by what was taken; an interrupted one adds nothing and is tried
        // again.
        done += written > 0 ? written : 0;
    }
    if (why.isEmpty() && ::fsync(fd) != 0)
        why = qt_error_string(errno);
    // On success the open descriptor, and with it the lock, passes to the caller. After a failure
    // it is closed below and *claimedFd keeps its value.
    if (claimedFd && why.isEmpty()) {
        *claimedFd = fd;
        return why;
    }
    if (::close(fd) != 0 && why.isEmpty())
        why = qt_error_string(errno);
    return why;
}

// False when the path was removed or given another file since fd was opened from it.
bool namesFile(const QByteArray &path, int fd)
{
    struct stat opened
    {
    };
    struct stat named
    {
    };
    // Device and inode together identify a file, whatever name it was opened by.
    return ::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0
        && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

[[noreturn]] void cannotKeep(const QString &path, const QString &why)
{
    throw DatabaseError(
        QStringLiteral("não foi possível guardá-lo neste terminal (%1: %2)").arg(path, why));
}

} // namespace

// Closing the descriptor also gives up the lock taken on it.
OutboxClaim::~OutboxClaim()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// The source is left at -1, so the descriptor is closed by one owner.
OutboxClaim::OutboxClaim(OutboxClaim &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) { }

OutboxClaim &OutboxClaim::operator=(OutboxClaim &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

AuditOutbox::AuditOutbox(QString directory) : m_directory(std::move(directory)) { }

QString AuditOutbox::directoryFor(const QString &connectionString)
{
    QString base = qEnvironmentVariable("JUNTAMESA_AUDIT_OUTBOX");
    if (base.isEmpty())
        base = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                   .filePath(QStringLiteral("juntamesa/auditoria-pendente"));
    // The first 16 hex digits of the hash make a short folder name valid on disk. Entries meant
    // for one database are thus not offered to another.
    const QByteArray digest = QCryptographicHash::hash(databaseIdentity(connectionString).toUtf8(),
                                                       QCryptographicHash::Sha256);
    return QDir(base).filePath(QString::fromLatin1(digest.toHex().left(16)));
}

QString AuditOutbox::pathOf(const QUuid &operationId) const
{
    return QDir(m_directory).filePath(operationId.toString(QUuid::WithoutBraces) + Suffix);
}

// Writes the entry's file whole; returns its open, locked descriptor when claimed, else -1.
int AuditOutbox::write(const PendingAuditEntry &entry, bool claimed) const
{
    if (!makePrivatePath(m_directory))
        cannotKeep(m_directory, QStringLiteral("a pasta não pôde ser criada"));
    const QString path = pathOf(entry.operationId);
    const QString partial = path + QStringLiteral(".gravando");
    int fd = -1;
    if (const QString why = writeDurably(partial, encode(entry), claimed ? &fd : nullptr);
        !why.isEmpty()) {
        QFile::remove(partial);
        cannotKeep(path, why);
    }
    // Owns the descriptor from here on, so the throws below release it; the return takes it back
    // out. The lock belongs to the open file and not to its name, so it survives the rename.
    OutboxClaim held(fd);
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData())
        != 0) {
        const QString why = qt_error_string(errno);
        QFile::remove(partial);
        cannotKeep(path, why);
    }
    if (!syncDirectory(m_directory))
        cannotKeep(path, QStringLiteral("a pasta não pôde ser gravada no disco"));
    return std::exchange(held.m_fd, -1);
}

void AuditOutbox::keep(const PendingAuditEntry &entry) const
{
    write(entry, false);
}

OutboxClaim AuditOutbox::keepClaimed(const PendingAuditEntry &entry) const
{
    return OutboxClaim(write(entry, true));
}

// Gives nothing when the file is missing, locked by another holder, replaced or undecodable, and
// then leaves the caller's claim as it was. It does not wait for the lock.
std::optional<PendingAuditEntry> AuditOutbox::claim(const QUuid &operationId,
                                                    OutboxClaim &claim) const
{
    const QByteArray path = QFile::encodeName(pathOf(operationId));
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0)
        return std::nullopt;
    OutboxClaim held(fd);
    // Another holder may have finished and removed the entry between the open and the lock.
    // Without the name check, this caller would lock a deleted file and handle the entry a second
    // time.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !namesFile(path, fd))
        return std::nullopt;
    QFile file;
    // The descriptor stays with held; if QFile closed it, the lock would be lost before the claim
    // is handed over.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return std::nullopt;
    std::optional<PendingAuditEntry> entry = decode(file.readAll());
    if (entry)
        claim = std::move(held);
    return entry;
}

// By name, as a directory lists them. The suffix is compared as text: a name filter would build
// a regular expression at each call, and the outbox is looked at in every confirmation.
QStringList AuditOutbox::entryPaths(const QString &suffix) const
{
    QStringList paths;
    QDirIterator entries(m_directory, QDir::Files);
    while (entries.hasNext()) {
        QString path = entries.next();
        if (path.endsWith(suffix))
            paths.append(std::move(path));
    }
    paths.sort();
    return paths;
}

namespace {

// The entries of the files, oldest first, each with its path.
QList<std::pair<PendingAuditEntry, QString>> readEntries(const QStringList &paths)
{
    QList<std::pair<PendingAuditEntry, QString>> found;
    for (const QString &path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Files that cannot be opened or decoded are left out of the list but stay on the disk.
        if (const auto entry = decode(file.readAll()))
            found.append({*entry, path});
    }
    // Stamps are whole seconds, so ties are likely; the stable sort keeps those in path order and
    // the result repeatable.
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) {
        return a.first.DTHRLOG < b.first.DTHRLOG;
    });
    return found;
}

} // namespace

// Reads without locking, so entries claimed elsewhere are listed too. A listed entry must still be
// won through claim before it is handled.
QList<PendingAuditEntry> AuditOutbox::pending() const
{
    QList<PendingAuditEntry> entries;
    for (const auto &[entry, path] : readEntries(entryPaths(Suffix)))
        entries.append(entry);
    return entries;
}

// Looks at file names alone, so an undecodable file makes the outbox non-empty although pending
// omits it.
bool AuditOutbox::isEmpty() const
{
    return entryPaths(Suffix).isEmpty();
}

void AuditOutbox::setAside(const QUuid &operationId, const QString &reason) const
{
    const QString path = pathOf(operationId);
    const QString base = path.chopped(Suffix.size());
    // The reason is stored before the rename. If the work stops in between, the entry is still
    // pending and can be set aside again, overwriting the reason.
    if (const QString why = writeDurably(base + ReasonSuffix, reason.toUtf8()); !why.isEmpty())
        cannotKeep(base + ReasonSuffix, why);
    if (::rename(QFile::encodeName(path).constData(),
                 QFile::encodeName(base + AsideSuffix).constData())
        != 0)
        cannotKeep(base + AsideSuffix, qt_error_string(errno));
    syncDirectory(m_directory);
}

QList<std::pair<PendingAuditEntry, QString>> AuditOutbox::setAsideEntries() const
{
    QList<std::pair<PendingAuditEntry, QString>> entries;
    // An entry whose reason file cannot be opened is still listed, with an empty reason.
    for (auto &[entry, path] : readEntries(entryPaths(AsideSuffix))) {
        QFile reason(path.chopped(AsideSuffix.size()) + ReasonSuffix);
        entries.append(
            {entry,
             reason.open(QIODevice::ReadOnly) ? QString::fromUtf8(reason.readAll()) : QString()});
    }
    return entries;
}

void AuditOutbox::remove(const QUuid &operationId) const
{
    // An entry that is already gone is no error. The folder is flushed after a removal so that the
    // entry does not come back after a power loss.
    if (QFile::remove(pathOf(operationId)))
        syncDirectory(m_directory);
}

} // namespace juntamesa
