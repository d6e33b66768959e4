#pragma once

#include "platform/AdoStatement.h"
#include "platform/Dialect.h"

#include <QString>

namespace juntamesa {

class AdoConnection;

// The shared code generator. Issues group numbers as plain decimal text counting up per branch
// and store, never one that a group of that store already has. It must run inside the caller's
// transaction: the counter row stays locked until the group is committed or rolled back, so two
// terminals never get the same number and a rolled-back group gives its number back.
class TdtmVekProxCodigo
{
public:
    explicit TdtmVekProxCodigo(AdoConnection &connection);

    QString PrxJuncaoMesa(const QString &CDFILIAL, const QString &CDLOJA);

    static constexpr int MaxLength = 10;
    // Creates the store's counter row when it has none; writers that lock the row seed it too.
    static const DialectTexts SeedCounterSql;

private:
    qlonglong advanceCounter(const QString &CDFILIAL, const QString &CDLOJA);
    bool isTaken(qlonglong number);
    qlonglong highestNumberInUse();

    AdoConnection &m_connection;
    AdoCommand m_seed;
    AdoCommand m_advance;
    AdoQuery m_current;
    AdoQuery m_taken;
    AdoQuery m_inUse;
    AdoCommand m_store;
};

} // namespace juntamesa
