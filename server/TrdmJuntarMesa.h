#pragma once

#include "platform/AdoConnection.h"
#include "platform/AdoStatement.h"
#include "platform/TDataSetProvider.h"
#include "server/DataServiceSession.h"
#include "server/GroupWrites.h"
#include "shared/database/TADOSqlStorage.h"

#include <QString>
#include <functional>
#include <memory>

namespace juntamesa {

class TdtmVekProxCodigo;

// The one home of the grouping data service: the connection, every statement with its
// parameters, the providers that package query rows, and the transaction and code services.
// The screen creates, connects and destroys the one instance, rdmJuntarMesa. A module made on the
// windows' thread keeps its connection on a thread of its own, and the connection outlives it:
// the next module of the same connection string takes it up again.
class TrdmJuntarMesa
{
    struct ReturnSession
    {
        void operator()(DataServiceSession *session) const;
    };
    // First, so that it goes after every statement bound to its connection.
    std::unique_ptr<DataServiceSession, ReturnSession> m_session;

public:
    TrdmJuntarMesa();
    ~TrdmJuntarMesa();
    TrdmJuntarMesa(const TrdmJuntarMesa &) = delete;
    TrdmJuntarMesa &operator=(const TrdmJuntarMesa &) = delete;

    AdoConnection &adcJuntarMesa;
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

    // Connects or disconnects where the connection lives; a connection taken up again from the
    // previous module is checked first, and connected anew when its session was lost. Connecting
    // waits for a connection begun ahead, and reports its failure.
    void setConnected(bool active);
    // Begins connecting where the connection lives and returns at once, so that the screen is
    // built while the session opens.
    void connectAhead();
    // Runs task where the connection lives (see DataServiceSession::serve).
    void serve(const std::function<void()> &task) { m_session->serve(task); }
    // True while a call waits for the connection's thread: a timer must not start another.
    bool busy() const { return m_session->busy(); }

    void StartTrans();
    void CommitTrans();
    void RollbackTrans();
    QString PrxJunMesa(const QString &CDFILIAL, const QString &CDLOJA);

    // What this connection's database offers the group writes, checked on connecting.
    const GroupWriteSupport &groupWriteSupport() const { return m_session->groupWrites; }
    // Throws DatabaseError with what the database lacks when group writes may not run.
    void requireGroupWrites() const;

    static const QList<FieldDef> adqValMesaJunFields;
    static const QList<FieldDef> adqValidaJuncaoFields;

private:
    void releaseStatements();
    void connect();

    // Kept for the module's life, so that its statements are prepared once per connection.
    std::unique_ptr<TdtmVekProxCodigo> m_generator;
    Dialect m_generatorDialect = Dialect::Unknown;
};

extern TrdmJuntarMesa *rdmJuntarMesa;

} // namespace juntamesa
