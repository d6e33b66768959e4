#include "client/ScreenContext.h"

#include "client/MessageTable.h"
#include "shared/messages/MensagemMetodo.h"
#include "shared/messages/MessageService.h"
#include "shared/terminal/TerminalContext.h"

#include <QStringList>

namespace juntamesa {

ScreenContext::ScreenContext() : msgPadrao(msgPadraoLines()) { }

void ScreenContext::useTerminalContext(const TerminalContext &context)
{
    IdEsquema = context.IDESQUEMA;
    CdOperadorLogin = context.CDOPERADORLOGIN;
    NmOperadorLogin = context.NMOPERADORLOGIN;
    CdFilial = context.CDFILIAL;
    CdLoja = context.CDLOJA;
    CdCaixa = context.CDCAIXA;
}

QString ScreenContext::contexto(std::initializer_list<QString> partes)
{
    return QStringList(partes).join(u'-');
}

DataPacket ScreenContext::checkResult(const ResultVariant &result, const char *metodo,
                                      std::initializer_list<QString> partes) const
{
    return MensagemMetodo(result, true, 0, QString::fromLatin1(metodo),
                          QString::fromLatin1(UnitName), contexto(partes), IdEsquema);
}

bool ScreenContext::Pergunta(const QString &texto) const
{
    return Mensagem(texto, QString(), QStringLiteral("N"), QStringLiteral("S"), tmPergunta,
                    QString(), IdEsquema, 0, nullptr);
}

void ScreenContext::Aviso(const QString &texto, TTipoMsg tipo) const
{
    Mensagem(texto, QString(), QStringLiteral("N"), QStringLiteral("N"), tipo, QString(), IdEsquema,
             0, nullptr);
}

} // namespace juntamesa
