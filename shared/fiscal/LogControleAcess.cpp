#include "shared/fiscal/LogControleAcess.h"

#include "platform/AdoConnection.h"
#include "platform/AdoStatement.h"
#include "platform/Dialect.h"
#include "shared/fiscal/FiscalConnection.h"
#include "shared/fiscal/FiscalServices.h"
#include "shared/fiscal/TerminalStore.h"

#include <QSqlQuery>

namespace juntamesa {

namespace {

// The time travels as wall-clock text so that no engine shifts it by a time zone.
const QString StampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString insertAuditEntry(QStringView stamp)
{
    return QStringLiteral(
               "INSERT INTO LOGCONTROLEACESSO (DTHRLOG, CDFILIAL, CDLOJA, CDCAIXA, CDOPERACAO, "
               "CDOPERADOR, NMOPERADOR, VRPARAMETRO, DSMOTIVO, DSDETALHE) VALUES (%1, "
               ":P_CDFILIAL, :P_CDLOJA, :P_CDCAIXA, :P_CDOPERACAO, :P_CDOPERADOR, :P_NMOPERADOR, "
               ":P_VRPARAMETRO, :P_DSMOTIVO, :P_DSDETALHE)")
        .arg(stamp);
}

const DialectTexts acmInsLogControleAcesso = {
    insertAuditEntry(u"TO_TIMESTAMP(:P_DTHRLOG, 'YYYY-MM-DD HH24:MI:SS')"),
    insertAuditEntry(u"CONVERT(DATETIME, :P_DTHRLOG, 120)"),
    insertAuditEntry(u"CAST(:P_DTHRLOG AS TIMESTAMP)"),
    insertAuditEntry(u":P_DTHRLOG"),
};

// The columns are NOT NULL, and Qt binds a null text as NULL.
QString nonNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

QString selectAuditEntries(QStringView top, QStringView limit)
{
    return QStringLiteral("SELECT %1NRSEQLOG, DTHRLOG, CDFILIAL, CDLOJA, CDCAIXA, CDOPERACAO, "
                          "CDOPERADOR, NMOPERADOR, VRPARAMETRO, DSMOTIVO, DSDETALHE "
                          "FROM LOGCONTROLEACESSO WHERE CDFILIAL = :P_CDFILIAL AND "
                          "CDLOJA = :P_CDLOJA ORDER BY NRSEQLOG DESC%2")
        .arg(top, limit);
}

const DialectTexts adqLogControleAcesso = {
    selectAuditEntries(u"", u" FETCH FIRST :P_LIMITE ROWS ONLY"),
    selectAuditEntries(u"TOP (:P_LIMITE) ", u""),
    selectAuditEntries(u"", u" LIMIT :P_LIMITE"),
    selectAuditEntries(u"", u" LIMIT :P_LIMITE"),
};

QDateTime storedTime(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    const QString text = value.toString();
    const QDateTime exact = QDateTime::fromString(text, StampFormat);
    return exact.isValid() ? exact : QDateTime::fromString(text, Qt::ISODate);
}

AuditEntry entryAt(const QSqlQuery &row)
{
    const auto text = [&row](int column) { return row.value(column).toString(); };
    return {row.value(0).toLongLong(),
            storedTime(row.value(1)),
            text(2),
            text(3),
            text(4),
            text(5),
            text(6),
            text(7),
            text(8),
            text(9),
            text(10)};
}

QList<AuditEntry> readEntries(AdoConnection &connection, const QString &CDFILIAL,
                              const QString &CDLOJA, int limit)
{
    AdoQuery query(connection, adqLogControleAcesso.forDialect(connection.dialect()));
    query.setParameter(QStringLiteral("P_CDFILIAL"), CDFILIAL);
    query.setParameter(QStringLiteral("P_CDLOJA"), CDLOJA);
    query.setParameter(QStringLiteral("P_LIMITE"), limit);
    query.open();
    QList<AuditEntry> entries;
    while (query.cursor().next())
        entries.append(entryAt(query.cursor()));
    return entries;
}

} // namespace

void LogControleAcessEntry(const QString &CDFILIAL, const QString &CDCAIXA,
                           const QString &CDOPERACAO, const QString &CDOPERADOR,
                           const QString &NMOPERADOR, int parametro, const QString &motivo,
                           const QString &detalhe)
{
    const QDateTime stamp = fiscalNow();
    onFiscalConnection(
        QStringLiteral("Não foi possível gravar o registro de auditoria"),
        [&](AdoConnection &connection) {
            const TerminalStore store = terminalStore();
            AdoCommand insert(connection, acmInsLogControleAcesso.forDialect(connection.dialect()));
            insert.setParameter(QStringLiteral("P_DTHRLOG"), stamp.toString(StampFormat));
            insert.setParameter(QStringLiteral("P_CDFILIAL"), nonNull(CDFILIAL));
            insert.setParameter(QStringLiteral("P_CDLOJA"), nonNull(store.CDLOJA));
            insert.setParameter(QStringLiteral("P_CDCAIXA"), nonNull(CDCAIXA));
            insert.setParameter(QStringLiteral("P_CDOPERACAO"), nonNull(CDOPERACAO));
            insert.setParameter(QStringLiteral("P_CDOPERADOR"), nonNull(CDOPERADOR));
            insert.setParameter(QStringLiteral("P_NMOPERADOR"), nonNull(NMOPERADOR));
            insert.setParameter(QStringLiteral("P_VRPARAMETRO"), QString::number(parametro));
            insert.setParameter(QStringLiteral("P_DSMOTIVO"), nonNull(motivo));
            insert.setParameter(QStringLiteral("P_DSDETALHE"), nonNull(detalhe));
            insert.execute();
        });
}

QList<AuditEntry> auditEntries(const QString &CDFILIAL, const QString &CDLOJA, int limit)
{
    QList<AuditEntry> entries;
    if (limit <= 0)
        return entries;
    onFiscalConnection(QStringLiteral("Não foi possível ler o registro de auditoria"),
                       [&](AdoConnection &connection) {
                           entries = readEntries(connection, CDFILIAL, CDLOJA, limit);
                       });
    return entries;
}

} // namespace juntamesa
