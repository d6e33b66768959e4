// The confirmation's question with what the grouping will write under it: the tables and the
// seat changes, computed by the renumbering rule from a fresh read.
#include "client/TableList.h"
#include "client/TfrmJuntarMesa.h"
#include "client/UnitState.h"
#include "server/SeatHistory.h"
#include "shared/dialogs/DialogMessageService.h"

namespace juntamesa {

QString TfrmJuntarMesa::PreviaAgrupamento(GroupingPath caminho)
{
    const QStringList mesas = walkTables(cdsMesaJun);
    const QString lista = tableList(mesas);
    const DataPacket posicoes
        = checkResult(getPosicoesPrevia(CdFilial, CdLoja, NrJunMesaAtual, lista),
                      "getPosicoesPrevia", {CdFilial, CdLoja, NrJunMesaAtual, lista});
    const SeatRenumbering previa = renumberSeats(posicoes, mesas, caminho);
    QStringList linhas {msgPadrao.Msg(QStringLiteral("PREV_MESAS"))
                            .replace(QStringLiteral("%s"), mesas.join(QStringLiteral(", ")))};
    if (!previa.error.isEmpty()) {
        linhas.append(previa.error);
    } else if (previa.changes.isEmpty()) {
        linhas.append(msgPadrao.Msg(QStringLiteral("PREV_SEM_LUGAR")));
    } else {
        linhas.append(msgPadrao.Msg(QStringLiteral("PREV_LUGARES")));
        linhas.append(describeSeatChanges(previa.changes));
    }
    return linhas.join(u'\n');
}

// The question keeps its text and keys; the boxes of the screen show the preview beneath it.
bool TfrmJuntarMesa::PerguntaComPrevia(GroupingPath caminho)
{
    const QString texto = msgPadrao.Msg(QStringLiteral("CONF"));
    auto *caixas = dynamic_cast<DialogMessageService *>(&messageService());
    if (!caixas)
        return ask(texto);
    return caixas->Mensagem(texto, PreviaAgrupamento(caminho), tmPergunta);
}

} // namespace juntamesa
