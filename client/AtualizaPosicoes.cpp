// Seat renumbering: the form gathers the group's seat positions and its selection, the
// renumbering rule computes and writes the changes, and the form shows what was not written.
#include "client/TableList.h"
#include "client/TfrmJuntarMesa.h"
#include "seats/GroupRenumbering.h"
#include "server/Srv_Dul47152.h"

#include <QLoggingCategory>

namespace juntamesa {

Q_LOGGING_CATEGORY(lcSeats, "juntamesa.seats")

void TfrmJuntarMesa::AtualizaPosicoes(const QString &NrJunMesa, ClientDataSet &selecao,
                                      GroupingPath caminho)
{
    const DataPacket posicoes = checkResult(getPosicoesMesas(CdFilial, CdLoja, NrJunMesa),
                                            "getPosicoesMesas", {CdFilial, CdLoja, NrJunMesa});
    cdsPosicoesMesas.setData(posicoes);
    const RenumberingOutcome outcome
        = writeRenumbering(CdFilial, CdLoja, NrJunMesa, posicoes, walkTables(selecao), caminho,
                           m_operationId.toString(QUuid::WithoutBraces));
    showRenumbering(renumberingNotice(NrJunMesa, outcome, msgPadrao));
}

void TfrmJuntarMesa::showRenumbering(const RenumberingNotice &notice)
{
    for (const QString &line : notice.log)
        qCWarning(lcSeats).noquote() << line;
    if (!notice.warning.isEmpty())
        warn(notice.warning, tmBloqueio);
}

// Groupings written before a terminal stopped, without their renumbering, are finished when the
// screen opens on their store.
void TfrmJuntarMesa::finishRenumberings()
{
    const PendingOutcome outcome = finishPendingRenumberings(CdFilial, CdLoja);
    if (!outcome.groups.isEmpty())
        qCInfo(lcSeats).noquote() << "renumbering finished for groups" << outcome.groups.join(u',');
    for (const QString &error : outcome.errors)
        qCWarning(lcSeats).noquote() << "unfinished renumbering left as it is:" << error;
}

} // namespace juntamesa
