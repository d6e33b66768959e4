#pragma once

#include "shared/fiscal/AuditColumns.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace juntamesa {

// One audit-log entry as the terminal keeps it until the database takes it.
struct PendingAuditEntry : AuditColumns
{
    QUuid operationId;
    // Kept before its confirmation's group write ran: written only once that write is found
    // committed, dropped once it is found never to have committed.
    bool awaitsCommit = false;
    // The table list the write was sent with, as DSDETALHE names it: the entry written for a
    // write found committed names only the tables that write grouped.
    QString tableList;
    // Kept before an undo or a take-out of this group: its write is found by the history rows of
    // the tables it freed, which DSDETALHE names where it holds "%1".
    QString undoneGroup;

    friend bool operator==(const PendingAuditEntry &, const PendingAuditEntry &) = default;
};

// This process's hold on the file of one kept entry: while it lasts, a drain (of this process or
// another) leaves the entry alone. It ends with the process, however the process ends.
class OutboxClaim
{
public:
    OutboxClaim() = default;
    ~OutboxClaim();
    OutboxClaim(OutboxClaim &&other) noexcept;
    OutboxClaim &operator=(OutboxClaim &&other) noexcept;
    OutboxClaim(const OutboxClaim &) = delete;
    OutboxClaim &operator=(const OutboxClaim &) = delete;

    bool held() const { return m_fd >= 0; }

private:
    friend class AuditOutbox;
    explicit OutboxClaim(int fd) : m_fd(fd) { }

    int m_fd = -1;
};

// The terminal's durable outbox of audit entries the database could not take: one file per
// entry, named by its operation id, in a folder per database. A file is written whole or not at
// all (written beside, flushed to the disk, then renamed), so a crash or a full disk never
// leaves half an entry.
class AuditOutbox
{
public:
    explicit AuditOutbox(QString directory);

    // The folder for the database of the connection string: JUNTAMESA_AUDIT_OUTBOX, or the
    // user's data folder, then a name derived from what identifies the database, so that any
    // string reaching it finds its entries: a SQLite file's real path; PostgreSQL's servers with
    // their ports, in any order, and the database; for other providers the string without its
    // password.
    static QString directoryFor(const QString &connectionString);

    const QString &directory() const { return m_directory; }
    // Throws DatabaseError saying why the entry could not be kept.
    void keep(const PendingAuditEntry &entry) const;
    // Keeps the entry and claims it before any drain can see it.
    OutboxClaim keepClaimed(const PendingAuditEntry &entry) const;
    // The kept entry of operationId as its file holds it, claimed into claim; nothing when no
    // entry is kept for it or another claim holds it.
    std::optional<PendingAuditEntry> claim(const QUuid &operationId, OutboxClaim &claim) const;
    // The entries kept, oldest first; files that do not read as an entry are left alone.
    QList<PendingAuditEntry> pending() const;
    bool isEmpty() const;
    void remove(const QUuid &operationId) const;
    // An entry the database refused for its content leaves the entries to drain, with the
    // database's reason beside it, so that it never holds up the others.
    void setAside(const QUuid &operationId, const QString &reason) const;
    // The entries set aside, oldest first, each with its reason.
    QList<std::pair<PendingAuditEntry, QString>> setAsideEntries() const;

private:
    QString pathOf(const QUuid &operationId) const;
    QStringList entryPaths(const QString &suffix) const;
    int write(const PendingAuditEntry &entry, bool claimed) const;

    QString m_directory;
};

} // namespace juntamesa
