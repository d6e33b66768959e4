#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace juntamesa {

// The package's LogControleAcess: stores one entry in LOGCONTROLEACESSO at once (a single
// autocommitted INSERT on the package's own connection), stamped with fiscalNow() and the store
// of the terminal context file. Throws DatabaseError "Não foi possível gravar o registro de
// auditoria: ..." when it cannot.
void LogControleAcessEntry(const QString &CDFILIAL, const QString &CDCAIXA,
                           const QString &CDOPERACAO, const QString &CDOPERADOR,
                           const QString &NMOPERADOR, int parametro, const QString &motivo,
                           const QString &detalhe);

// One stored audit-log entry.
struct AuditEntry
{
    qint64 NRSEQLOG = 0;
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

    friend bool operator==(const AuditEntry &, const AuditEntry &) = default;
};

// The store's latest entries, newest first, at most limit of them. Throws DatabaseError "Não
// foi possível ler o registro de auditoria: ..." when it cannot.
QList<AuditEntry> auditEntries(const QString &CDFILIAL, const QString &CDLOJA, int limit = 200);

} // namespace juntamesa
