#pragma once

#include "shared/fiscal/AuditOutbox.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace juntamesa {

// Pending: kept in the terminal's outbox until the database answers. SetAside: refused by the
// database for what it holds (a trigger, a value a column cannot take), set aside in the outbox
// with the database's reason and never written.
enum class AuditWrite { Written, Pending, SetAside };

// What staff are told of an entry not written now, with the database's reason: that it waits
// for the database, or that the database refused it and it will not be written.
QString auditNotice(AuditWrite outcome, const QString &reason);

// Stores one entry for the confirmation operationId in LOGCONTROLEACESSO (a single autocommitted
// INSERT on the package's own connection), stamped with fiscalNow() and the store of the
// terminal context file, its texts cut to the log's columns. The log keeps one entry per
// operation id: writing it again changes nothing. A failed write is tried again through a few
// seconds; then the entry goes to the terminal's outbox, Pending is returned and pendingReason
// (when given) gets the last failure's text, so the cashier learns why it waits. An entry refused
// for what it holds is not tried again: it is set aside at once and SetAside is returned. Throws
// DatabaseError "Não foi possível gravar o registro de auditoria: ..." only when it could be
// neither written nor kept. Every write that reaches the database also writes what the outbox
// holds, and a written entry clears what its AuditIntent kept.
AuditWrite writeAuditEntry(const QUuid &operationId, const QString &CDFILIAL,
                           const QString &CDCAIXA, const QString &CDOPERACAO,
                           const QString &CDOPERADOR, const QString &NMOPERADOR, int parameter,
                           const QString &reason, const QString &detail,
                           QString *pendingReason = nullptr);

// The audit entry of a confirmation whose group write is about to run, kept in the terminal's
// outbox before the write and claimed by this process while the intent lasts. A terminal that
// dies between the commit and the audit write leaves it to the next drain, which writes it when
// the write committed (naming the tables it grouped, of tableList) and drops it when not.
class AuditIntent
{
public:
    AuditIntent() = default;
    // An outbox that cannot keep the entry keeps nothing: the audit write after the commit goes
    // on as without an intent.
    AuditIntent(const QUuid &operationId, const QString &CDFILIAL, const QString &CDCAIXA,
                const QString &CDOPERACAO, const QString &CDOPERADOR, const QString &NMOPERADOR,
                int parameter, const QString &reason, const QString &detail,
                const QString &tableList) noexcept;

    // The entry of an undo or a take-out of group NRJUNMESA, whose detail names the tables the
    // write frees by "%1": a later drain writes it when the write's history rows show it
    // committed, naming the tables they mark, and drops it when not.
    static AuditIntent beforeUndo(const QUuid &operationId, const QString &CDFILIAL,
                                  const QString &CDCAIXA, const QString &CDOPERACAO,
                                  const QString &CDOPERADOR, const QString &NMOPERADOR,
                                  const QString &reason, const QString &detail,
                                  const QString &NRJUNMESA) noexcept;

    bool kept() const { return m_claim.held(); }
    // For a write that answered an error: writes the entry if the write committed all the same,
    // drops it if it did not; when the database cannot tell now, a later drain does. Never
    // throws.
    void settle() noexcept;

private:
    void keep(PendingAuditEntry entry) noexcept;

    QUuid m_operationId;
    OutboxClaim m_claim;
};

// Where the detail given to AuditIntent::beforeUndo names the tables the write frees, and the
// detail with those tables put there.
inline const QString FreedTablesSlot = QStringLiteral("%1");
QString withFreedTables(QString detail, const QStringList &tables);

// Writes the entries waiting in the terminal's outbox for the connected database, each once,
// and drops those kept before a group write that never committed; returns how many it wrote.
// Never throws: what the database does not take waits for the next call.
int drainAuditOutbox() noexcept;
bool auditOutboxEmpty() noexcept;

// The package's LogControleAcess: writeAuditEntry with an operation id of its own.
void LogControleAcessEntry(const QString &CDFILIAL, const QString &CDCAIXA,
                           const QString &CDOPERACAO, const QString &CDOPERADOR,
                           const QString &NMOPERADOR, int parameter, const QString &reason,
                           const QString &detail);

// One stored audit-log entry.
struct AuditEntry : AuditColumns
{
    qint64 NRSEQLOG = 0;

    friend bool operator==(const AuditEntry &, const AuditEntry &) = default;
};

// The store's latest entries, newest first, at most limit of them. Throws DatabaseError "Não
// foi possível ler o registro de auditoria: ..." when it cannot.
QList<AuditEntry> auditEntries(const QString &CDFILIAL, const QString &CDLOJA, int limit = 200);

} // namespace juntamesa
