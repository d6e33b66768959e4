#include "shared/fiscal/AuditOutbox.h"

#include "platform/ConnectionString.h"
#include "platform/DatabaseError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace juntamesa {

namespace {

const QString Suffix = QStringLiteral(".auditoria");
const QString StampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The texts of an entry in the order the file keeps them.
constexpr const char *TextKeys[]
    = {"CDFILIAL",   "CDLOJA",      "CDCAIXA",  "CDOPERACAO", "CDOPERADOR",
       "NMOPERADOR", "VRPARAMETRO", "DSMOTIVO", "DSDETALHE"};

QString *textField(PendingAuditEntry &entry, int index)
{
    QString *fields[] = {&entry.CDFILIAL,    &entry.CDLOJA,     &entry.CDCAIXA,
                         &entry.CDOPERACAO,  &entry.CDOPERADOR, &entry.NMOPERADOR,
                         &entry.VRPARAMETRO, &entry.DSMOTIVO,   &entry.DSDETALHE};
    return fields[index];
}

QByteArray encode(PendingAuditEntry entry)
{
    QJsonObject object;
    object.insert(QStringLiteral("OPERATIONID"), entry.operationId.toString(QUuid::WithoutBraces));
    object.insert(QStringLiteral("DTHRLOG"), entry.DTHRLOG.toString(StampFormat));
    for (int i = 0; i < int(std::size(TextKeys)); ++i)
        object.insert(QString::fromLatin1(TextKeys[i]), *textField(entry, i));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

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

QString databaseIdentity(const QString &connectionString)
{
    try {
        return ConnectionString::parse(connectionString)
            .toString({QStringLiteral("Password"), QStringLiteral("PWD")});
    } catch (const std::exception &) {
        return QStringLiteral("?");
    }
}

// Writes the whole file and flushes it to the disk; the reason when any step fails. Each step's
// answer is checked: a full disk may take the bytes into the cache and refuse them at the flush.
QString writeDurably(const QString &path, const QByteArray &bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return qt_error_string(errno);
    QString why;
    for (qsizetype done = 0; done < bytes.size() && why.isEmpty();) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno != EINTR)
            why = qt_error_string(errno);
        done += written > 0 ? written : 0;
    }
    if (why.isEmpty() && ::fsync(fd) != 0)
        why = qt_error_string(errno);
    if (::close(fd) != 0 && why.isEmpty())
        why = qt_error_string(errno);
    return why;
}

[[noreturn]] void cannotKeep(const QString &path, const QString &why)
{
    throw DatabaseError(
        QStringLiteral("não foi possível guardá-lo neste terminal (%1: %2)").arg(path, why));
}

} // namespace

AuditOutbox::AuditOutbox(QString directory) : m_directory(std::move(directory)) { }

QString AuditOutbox::directoryFor(const QString &connectionString)
{
    QString base = qEnvironmentVariable("JUNTAMESA_AUDIT_OUTBOX");
    if (base.isEmpty())
        base = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                   .filePath(QStringLiteral("juntamesa/auditoria-pendente"));
    const QByteArray digest = QCryptographicHash::hash(databaseIdentity(connectionString).toUtf8(),
                                                       QCryptographicHash::Sha256);
    return QDir(base).filePath(QString::fromLatin1(digest.toHex().left(16)));
}

QString AuditOutbox::pathOf(const QUuid &operationId) const
{
    return QDir(m_directory).filePath(operationId.toString(QUuid::WithoutBraces) + Suffix);
}

void AuditOutbox::keep(const PendingAuditEntry &entry) const
{
    if (!QDir().mkpath(m_directory))
        cannotKeep(m_directory, QStringLiteral("a pasta não pôde ser criada"));
    const QString path = pathOf(entry.operationId);
    const QString partial = path + QStringLiteral(".gravando");
    if (const QString why = writeDurably(partial, encode(entry)); !why.isEmpty()) {
        QFile::remove(partial);
        cannotKeep(path, why);
    }
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData())
        != 0) {
        const QString why = qt_error_string(errno);
        QFile::remove(partial);
        cannotKeep(path, why);
    }
    if (!syncDirectory(m_directory))
        cannotKeep(path, QStringLiteral("a pasta não pôde ser gravada no disco"));
}

QList<PendingAuditEntry> AuditOutbox::pending() const
{
    QDir dir(m_directory);
    QList<std::pair<QDateTime, PendingAuditEntry>> found;
    for (const QFileInfo &info : dir.entryInfoList({u'*' + Suffix}, QDir::Files)) {
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        if (const auto entry = decode(file.readAll()))
            found.append({entry->DTHRLOG, *entry});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<PendingAuditEntry> entries;
    for (const auto &[stamp, entry] : found)
        entries.append(entry);
    return entries;
}

bool AuditOutbox::isEmpty() const
{
    return QDir(m_directory).entryList({u'*' + Suffix}, QDir::Files).isEmpty();
}

void AuditOutbox::remove(const QUuid &operationId) const
{
    QFile::remove(pathOf(operationId));
    syncDirectory(m_directory);
}

} // namespace juntamesa
