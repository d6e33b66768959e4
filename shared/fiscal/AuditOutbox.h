#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

namespace juntamesa {

// One audit-log entry as the terminal keeps it until the database takes it.
struct PendingAuditEntry
{
    QUuid operationId;
    QDateTime DTHRLOG;
    QString CDFILIAL;
    QString CDLOJA;
    QString CDCAIXA;
    QString CDOPERACAO;
    QString CDOPERADOR;
    QString NMOPERADOR;
    QString VRPARAMETRO;
    QString DSMOTIVO;
    QString DSDETALHE;

    friend bool operator==(const PendingAuditEntry &, const PendingAuditEntry &) = default;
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
    // user's data folder, then a name derived from the string without its password.
    static QString directoryFor(const QString &connectionString);

    const QString &directory() const { return m_directory; }
    // Throws DatabaseError saying why the entry could not be kept.
    void keep(const PendingAuditEntry &entry) const;
    // The entries kept, oldest first; files that do not read as an entry are left alone.
    QList<PendingAuditEntry> pending() const;
    bool isEmpty() const;
    void remove(const QUuid &operationId) const;

private:
    QString pathOf(const QUuid &operationId) const;

    QString m_directory;
};

} // namespace juntamesa
