/*
 * Issues the next group number of a store from a counter row in the database. PrxJuncaoMesa()
 * advances the counter, which locks its row, then checks the number against the existing groups
 * and jumps past the highest one when it is taken. The statements are made once and reused, with
 * the store's keys bound again for every number issued.
 */
#include "shared/database/TdtmVekProxCodigo.h"

#include "platform/AdoConnection.h"
#include "platform/DatabaseError.h"

namespace juntamesa {

namespace {

// The update takes the counter row's lock for the rest of the transaction.
const auto AdvanceCounterSql = QStringLiteral(R"(UPDATE VEKPROXCODIGO
SET NRULTCODIGO = NRULTCODIGO + 1
WHERE CDFILIAL = :P_CDFILIAL AND CDLOJA = :P_CDLOJA AND CDCONTADOR = 'NRJUNMESA')");

const auto CurrentCounterSql = QStringLiteral(R"(SELECT NRULTCODIGO FROM VEKPROXCODIGO
WHERE CDFILIAL = :P_CDFILIAL AND CDLOJA = :P_CDLOJA AND CDCONTADOR = 'NRJUNMESA')");

const auto StoreCounterSql = QStringLiteral(R"(UPDATE VEKPROXCODIGO
SET NRULTCODIGO = :P_NRULTCODIGO
WHERE CDFILIAL = :P_CDFILIAL AND CDLOJA = :P_CDLOJA AND CDCONTADOR = 'NRJUNMESA')");

const auto GroupTakenSql = QStringLiteral(R"(SELECT COUNT(*) FROM JUNCAOMESA
WHERE CDFILIAL = :P_CDFILIAL AND CDLOJA = :P_CDLOJA AND NRJUNMESA = :P_NRJUNMESA)");

// The codes are compared as text, where "9" sorts above "10", so the highest is found in code and
// not with MAX.
const auto GroupsInUseSql = QStringLiteral(R"(SELECT NRJUNMESA FROM JUNCAOMESA
WHERE CDFILIAL = :P_CDFILIAL AND CDLOJA = :P_CDLOJA)");

void bindStore(AdoStatement &statement, const QString &CDFILIAL, const QString &CDLOJA)
{
    statement.setParameter(QStringLiteral("P_CDFILIAL"), CDFILIAL);
    statement.setParameter(QStringLiteral("P_CDLOJA"), CDLOJA);
}

} // namespace

// The counter starts at 0, so the first number issued is 1. The PostgreSQL and SQLite forms rely
// on a unique key over the counter row to skip a second insert; the other two look for the row
// themselves.
const DialectTexts TdtmVekProxCodigo::SeedCounterSql {
    .oracle
    = QStringLiteral(R"(INSERT INTO VEKPROXCODIGO (CDFILIAL, CDLOJA, CDCONTADOR, NRULTCODIGO)
SELECT :P_CDFILIAL, :P_CDLOJA, 'NRJUNMESA', 0 FROM DUAL
WHERE NOT EXISTS (SELECT 1 FROM VEKPROXCODIGO
                  WHERE CDFILIAL = :P_CDFILIAL AND CDLOJA = :P_CDLOJA AND CDCONTADOR = 'NRJUNMESA'))"),
    .mssql = QStringLiteral(R"(INSERT INTO VEKPROXCODIGO (CDFILIAL, CDLOJA, CDCONTADOR, NRULTCODIGO)
SELECT :P_CDFILIAL, :P_CDLOJA, 'NRJUNMESA', 0
WHERE NOT EXISTS (SELECT 1 FROM VEKPROXCODIGO
                  WHERE CDFILIAL = :P_CDFILIAL AND CDLOJA = :P_CDLOJA AND CDCONTADOR = 'NRJUNMESA'))"),
    .postgresql
    = QStringLiteral(R"(INSERT INTO VEKPROXCODIGO (CDFILIAL, CDLOJA, CDCONTADOR, NRULTCODIGO)
VALUES (:P_CDFILIAL, :P_CDLOJA, 'NRJUNMESA', 0) ON CONFLICT DO NOTHING)"),
    .sqlite
    = QStringLiteral(R"(INSERT INTO VEKPROXCODIGO (CDFILIAL, CDLOJA, CDCONTADOR, NRULTCODIGO)
VALUES (:P_CDFILIAL, :P_CDLOJA, 'NRJUNMESA', 0) ON CONFLICT DO NOTHING)"),
};

// The seed's text is fixed here by the connection's dialect, so the dialect must be known before
// this object is made.
TdtmVekProxCodigo::TdtmVekProxCodigo(AdoConnection &connection)
    : m_connection(connection)
    , m_seed(connection, SeedCounterSql.forDialect(connection.dialect()))
    , m_advance(connection, AdvanceCounterSql)
    , m_current(connection, CurrentCounterSql)
    , m_taken(connection, GroupTakenSql)
    , m_inUse(connection, GroupsInUseSql)
    , m_store(connection, StoreCounterSql)
{
}

QString TdtmVekProxCodigo::PrxJuncaoMesa(const QString &CDFILIAL, const QString &CDLOJA)
{
    // Outside a transaction the row lock would end with the update itself, and two terminals could
    // then read the same number.
    if (!m_connection.inTransaction())
        throw DatabaseError(
            QStringLiteral("O código de agrupamento só é gerado em uma transação."));
    // isTaken() and highestNumberInUse() do not bind the store themselves; they count on these
    // lines.
    bindStore(m_taken, CDFILIAL, CDLOJA);
    bindStore(m_inUse, CDFILIAL, CDLOJA);
    bindStore(m_store, CDFILIAL, CDLOJA);
    const qlonglong counted = advanceCounter(CDFILIAL, CDLOJA);
    qlonglong number = counted;
    // If the counter gives 5 while groups 5 and 12 exist, the number becomes 13; the free numbers
    // 6 to 11 are skipped.
    if (isTaken(number)) {
        number = qMax(number, highestNumberInUse() + 1);
        while (isTaken(number))
            ++number;
    }
    QString code = QString::number(number);
    // Ten digits fit, so 9999999999 is the last number that can be issued.
    if (code.size() > MaxLength)
        throw DatabaseError(
            QStringLiteral("A numeração de agrupamentos da loja %1 chegou ao limite.").arg(CDLOJA));
    // Saves the jump in the counter, so the next call goes on from 14 after a 13 instead of
    // searching again.
    if (number != counted) {
        m_store.setParameter(QStringLiteral("P_NRULTCODIGO"), number);
        m_store.execute();
    }
    return code;
}

qlonglong TdtmVekProxCodigo::advanceCounter(const QString &CDFILIAL, const QString &CDLOJA)
{
    bindStore(m_advance, CDFILIAL, CDLOJA);
    // No row updated means the store has no counter yet: it is seeded with 0 and advanced again,
    // which gives 1.
    if (m_advance.execute() == 0) {
        bindStore(m_seed, CDFILIAL, CDLOJA);
        m_seed.execute();
        m_advance.execute();
    }
    // Reads back this transaction's own update; the row is still locked, so no other terminal can
    // have advanced it in between.
    bindStore(m_current, CDFILIAL, CDLOJA);
    m_current.open();
    QSqlQuery &row = m_current.cursor();
    if (!row.next())
        throw DatabaseError(QStringLiteral("Contador de agrupamentos não encontrado."));
    const qlonglong value = row.value(0).toLongLong();
    m_current.close();
    return value;
}

bool TdtmVekProxCodigo::isTaken(qlonglong number)
{
    m_taken.setParameter(QStringLiteral("P_NRJUNMESA"), QString::number(number));
    m_taken.open();
    QSqlQuery &row = m_taken.cursor();
    const bool taken = row.next() && row.value(0).toLongLong() > 0;
    m_taken.close();
    return taken;
}

// Groups written by other software may carry any number; the counter then starts above them.
qlonglong TdtmVekProxCodigo::highestNumberInUse()
{
    m_inUse.open();
    QSqlQuery &rows = m_inUse.cursor();
    qlonglong highest = 0;
    while (rows.next()) {
        bool ok = false;
        // A code that is not a number is passed over: " 12 " counts as 12, "A7" does not count.
        // The result is 0 when no code qualifies.
        const qlonglong number = rows.value(0).toString().trimmed().toLongLong(&ok);
        if (ok && number > highest)
            highest = number;
    }
    m_inUse.close();
    return highest;
}

} // namespace juntamesa
