/*
 * Binds the grouping statements to a connection borrowed with a session, and runs connecting,
 * transactions and group number generation on it. Each new connection passes through the two
 * handlers set in the constructor: the database is chosen before it opens; session settings,
 * schema and dialect text follow once it is open. What the connection offers group writes is
 * stored in the session, so a module that takes over an open connection can still read it. The
 * transaction methods and PrxJunMesa do not switch threads themselves, so callers run them inside
 * serve().
 */
#include "server/TrdmJuntarMesa.h"

#include "db/SeatHistorySchema.h"
#include "platform/DatabaseError.h"
#include "server/Statements.h"
#include "shared/database/GetStringConexVek.h"
#include "shared/database/SetADODBSession.h"
#include "shared/database/TdtmVekProxCodigo.h"

namespace juntamesa {

TrdmJuntarMesa *rdmJuntarMesa = nullptr;

const QList<FieldDef> TrdmJuntarMesa::adqValMesaJunFields = {
    {QStringLiteral("NRMESA"), FieldType::String, 4},
    {QStringLiteral("NMMESA"), FieldType::String, 30},
    {QStringLiteral("CDFILIAL"), FieldType::String, 4},
    {QStringLiteral("CDLOJA"), FieldType::String, 10},
    {QStringLiteral("NRVENDAREST"), FieldType::String, 10},
    {QStringLiteral("IDSTMESAAUX"), FieldType::String, 1},
    {QStringLiteral("DTHRABERMESA"), FieldType::DateTime, 0},
};

const QList<FieldDef> TrdmJuntarMesa::adqValidaJuncaoFields = {
    {QStringLiteral("NRMESA"), FieldType::String, 4},
    {QStringLiteral("IDSTMESAAUX"), FieldType::String, 1},
};

void TrdmJuntarMesa::ReturnSession::operator()(DataServiceSession *session) const
{
    // The deleter destroys nothing itself: it wraps the pointer again and hands ownership back,
    // which lets the session outlive the module.
    returnDataServiceSession(std::unique_ptr<DataServiceSession>(session));
}

TrdmJuntarMesa::TrdmJuntarMesa()
    : m_session(takeDataServiceSession().release())
    , adcJuntarMesa(m_session->connection)
    , adqMesaVen(adcJuntarMesa, statements::adqMesaVen)
    , dspMesaVen(adqMesaVen)
    , acmInsJuncaoMesa(adcJuntarMesa, statements::acmInsJuncaoMesa)
    , adqValMesaJun(adcJuntarMesa, statements::adqValMesaJun.mssql)
    , assValMesaJun(adqValMesaJun, statements::adqValMesaJun)
    , acmInsMesaJuncao(adcJuntarMesa, statements::acmInsMesaJuncao)
    , adqValidaJuncao(adcJuntarMesa, statements::adqValidaJuncao)
    , dspValidaJuncao(adqValidaJuncao, adqValidaJuncaoFields)
    , adqNrJuncao(adcJuntarMesa, statements::adqNrJuncao)
    , dspNrJuncao(adqNrJuncao)
    , adqMesas(adcJuntarMesa, statements::adqMesas)
    , dspMesas(adqMesas)
    , acmUpdNrLugarMesa(adcJuntarMesa, statements::acmUpdNrLugarMesa)
    , adqPosicoesMesas(adcJuntarMesa, statements::adqPosicoesMesas)
    , dspPosicoesMesas(adqPosicoesMesas)
    , acmUpdNrPesMesaVen(adcJuntarMesa, statements::acmUpdNrPesMesaVen)
    , adqAdiantamento(adcJuntarMesa, statements::adqAdiantamento)
{
    adcJuntarMesa.setBeforeConnect([this](AdoConnection &c) { adcJuntarMesaBeforeConnect(c); });
    adcJuntarMesa.setAfterConnect([this](AdoConnection &c) { adcJuntarMesaAfterConnect(c); });
    // A connection taken over already open does not connect again here, so its dialect's text is
    // applied now; until then adqValMesaJun holds the SQL Server text.
    if (adcJuntarMesa.connected())
        assValMesaJun.apply(adcJuntarMesa.dialect());
}

// The statements' prepared queries go where they were made; the connection stays for the next
// module or closes with its session.
TrdmJuntarMesa::~TrdmJuntarMesa()
{
    try {
        // Runs before the members are destroyed, while m_session still exists to reach the
        // connection's thread.
        serve([this] { releaseStatements(); });
    } catch (...) {
        // Releasing throws nothing the caller could act on.
    }
}

void TrdmJuntarMesa::releaseStatements()
{
    // The generator holds statements of its own on this connection, so it goes along with the
    // module's.
    m_generator.reset();
    // A statement member added to the class must be added to this list too, or its prepared query
    // is not released here on the connection's thread.
    for (AdoStatement *statement : std::initializer_list<AdoStatement *> {
             &adqMesaVen, &acmInsJuncaoMesa, &adqValMesaJun, &acmInsMesaJuncao, &adqValidaJuncao,
             &adqNrJuncao, &adqMesas, &acmUpdNrLugarMesa, &adqPosicoesMesas, &acmUpdNrPesMesaVen,
             &adqAdiantamento})
        statement->release();
}

void TrdmJuntarMesa::adcJuntarMesaBeforeConnect(AdoConnection &)
{
    useTerminalDatabase(adcJuntarMesa);
}

void TrdmJuntarMesa::adcJuntarMesaAfterConnect(AdoConnection &)
{
    SetADODBSession(adcJuntarMesa);
    ensureSeatHistory(adcJuntarMesa);
    assValMesaJun.apply(adcJuntarMesa.dialect());
    // A membership needs its group; SQLite checks foreign keys only when asked, per connection.
    if (adcJuntarMesa.dialect() == Dialect::SQLite)
        adcJuntarMesa.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    // Comes after ensureSeatHistory, so the check sees the schema as that call left it.
    m_session->groupWrites = checkGroupWriteSupport(adcJuntarMesa);
}

void TrdmJuntarMesa::requireGroupWrites() const
{
    // An empty problem text means that group writes may run.
    if (!m_session->groupWrites.problem.isEmpty())
        throw DatabaseError(m_session->groupWrites.problem);
}

void TrdmJuntarMesa::setConnected(bool active)
{
    if (!active) {
        serve([this] { adcJuntarMesa.setConnected(false); });
        return;
    }
    m_session->finishBegun();
    serve([this] { connect(); });
}

void TrdmJuntarMesa::connectAhead()
{
    m_session->begin([this] { connect(); });
}

void TrdmJuntarMesa::connect()
{
    // The check comes first because a connection kept from an earlier module can still count as
    // open after its session was lost.
    adcJuntarMesa.reconnectIfBroken();
    adcJuntarMesa.setConnected(true);
}

void TrdmJuntarMesa::MtsDataModuleActivate()
{
    TryConnect(adcJuntarMesa);
}

void TrdmJuntarMesa::MtsDataModuleDeactivate()
{
    adcJuntarMesa.setConnected(false);
}

void TrdmJuntarMesa::StartTrans()
{
    // Transactions do not nest: a second StartTrans joins the open one, and the first CommitTrans
    // ends it for both callers.
    if (!adcJuntarMesa.inTransaction())
        adcJuntarMesa.beginTrans();
}

void TrdmJuntarMesa::CommitTrans()
{
    if (adcJuntarMesa.inTransaction())
        adcJuntarMesa.commitTrans();
}

void TrdmJuntarMesa::RollbackTrans()
{
    // Does nothing without an open transaction, so an error path may call it without knowing
    // whether StartTrans was reached.
    if (adcJuntarMesa.inTransaction())
        adcJuntarMesa.rollbackTrans();
}

QString TrdmJuntarMesa::PrxJunMesa(const QString &CDFILIAL, const QString &CDLOJA)
{
    // Made on first use and made anew when the connection now speaks another dialect than the one
    // the generator was built for.
    if (!m_generator || m_generatorDialect != adcJuntarMesa.dialect()) {
        m_generator.reset();
        m_generator = std::make_unique<TdtmVekProxCodigo>(adcJuntarMesa);
        m_generatorDialect = adcJuntarMesa.dialect();
    }
    return m_generator->PrxJuncaoMesa(CDFILIAL, CDLOJA);
}

} // namespace juntamesa
