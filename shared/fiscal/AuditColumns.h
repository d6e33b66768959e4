#pragma once

#include <QDateTime>
#include <QString>

namespace juntamesa {

// The columns of one audit-log entry as LOGCONTROLEACESSO keeps them, whether the entry is read
// from the log or waits on the terminal to be written.
struct AuditColumns
{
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

    friend bool operator==(const AuditColumns &, const AuditColumns &) = default;
};

} // namespace juntamesa
