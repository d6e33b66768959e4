#pragma once

#include "platform/AdoConnection.h"
#include "platform/AdoStatement.h"
#include "platform/TDataSetProvider.h"
#include "server/GroupWrites.h"
#include "shared/database/TADOSqlStorage.h"

#include <QString>
#include <memory>

namespace juntamesa {

class TdtmVekProxCodigo;

// The one home of the grouping data service: the connection, every statement with its
// parameters, the providers that package query rows, and the transaction and code services.
// The screen creates, connects and destroys the one instance, rdmJuntarMesa.
class TrdmJuntarMesa
{
public:
    TrdmJuntarMesa();
    ~TrdmJuntarMesa();
    TrdmJuntarMesa(const TrdmJuntarMesa &) = delete;
    TrdmJuntarMesa &operator=(const TrdmJuntarMesa &) = delete;

    AdoConnection adcJuntarMesa;
    AdoQuery adqMesaVen;
    TDataSetProvider dspMesaVen;
    AdoCommand acmInsJuncaoMesa;
    AdoQuery adqValMesaJun;
    TADOSqlStorage assValMesaJun;
    AdoCommand acmInsMesaJuncao;
    AdoQuery adqValidaJuncao;
    TDataSetProvider dspValidaJuncao;
    AdoQuery adqNrJuncao;
    TDataSetProvider dspNrJuncao;
    AdoQuery adqMesas;
    TDataSetProvider dspMesas;
    AdoCommand acmUpdNrLugarMesa;
    AdoQuery adqPosicoesMesas;
    TDataSetProvider dspPosicoesMesas;
    AdoCommand acmUpdNrPesMesaVen;
    AdoQuery adqAdiantamento;

    void adcJuntarMesaBeforeConnect(AdoConnection &sender);
    void adcJuntarMesaAfterConnect(AdoConnection &sender);
    void MtsDataModuleActivate();
    void MtsDataModuleDeactivate();

    void StartTrans();
    void CommitTrans();
    void RollbackTrans();
    QString PrxJunMesa(const QString &CDFILIAL, const QString &CDLOJA);

    // What this connection's database offers the group writes, checked on connecting.
    const GroupWriteSupport &groupWriteSupport() const { return m_groupWriteSupport; }
    // Throws DatabaseError with what the database lacks when group writes may not run.
    void requireGroupWrites() const;

    static const QList<FieldDef> adqValMesaJunFields;
    static const QList<FieldDef> adqValidaJuncaoFields;

private:
    // Kept for the module's life, so that its statements are prepared once per connection.
    std::unique_ptr<TdtmVekProxCodigo> m_generator;
    Dialect m_generatorDialect = Dialect::Unknown;
    GroupWriteSupport m_groupWriteSupport;
};

extern TrdmJuntarMesa *rdmJuntarMesa;

} // namespace juntamesa
