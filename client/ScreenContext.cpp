/*
 * Keeps the terminal's values for a screen and hands them to the shared message functions.
 * useTerminalContext belongs before checkResult, ask and warn, because they pass on IdEsquema,
 * which starts empty and is filled there.
 */
#include "client/ScreenContext.h"

#include "client/MessageTable.h"
#include "shared/fiscal/TerminalStore.h"
#include "shared/messages/MensagemMetodo.h"
#include "shared/messages/MessageService.h"
#include "shared/terminal/TerminalContext.h"

#include <QStringList>

namespace juntamesa {

ScreenContext::ScreenContext() : msgPadrao(msgPadraoLines()) { }

// Defined here because the header only forward-declares TerminalStorePin, and unique_ptr needs the
// full type to delete it.
ScreenContext::~ScreenContext() = default;

void ScreenContext::useTerminalContext(const TerminalContext &context)
{
    IdEsquema = context.IDESQUEMA;
    CdOperadorLogin = context.CDOPERADORLOGIN;
    NmOperadorLogin = context.NMOPERADORLOGIN;
    CdFilial = context.CDFILIAL;
    CdLoja = context.CDLOJA;
    CdCaixa = context.CDCAIXA;
    // The old pin is destroyed before the new one is built; assignment alone would build the new
    // one first and run the old destructor last.
    m_storePin.reset();
    m_storePin = std::make_unique<TerminalStorePin>(TerminalStore {CdFilial, CdLoja});
}

QString ScreenContext::errorContext(std::initializer_list<QString> parts)
{
    return QStringList(parts).join(u'-');
}

DataPacket ScreenContext::checkResult(const ResultVariant &result, const char *method,
                                      std::initializer_list<QString> parts) const
{
    return MensagemMetodo(result, true, 0, QString::fromLatin1(method),
                          QString::fromLatin1(UnitName), errorContext(parts), IdEsquema);
}

bool ScreenContext::ask(const QString &text) const
{
    return Mensagem(text, QString(), QStringLiteral("N"), QStringLiteral("S"), tmPergunta,
                    QString(), IdEsquema, 0, nullptr);
}

void ScreenContext::warn(const QString &text, TTipoMsg kind) const
{
    Mensagem(text, QString(), QStringLiteral("N"), QStringLiteral("N"), kind, QString(), IdEsquema,
             0, nullptr);
}

} // namespace juntamesa
