// Seat renumbering: read the group's seat positions, compute the changes with the renumbering
// rule, write them in one transaction, and tell the staff what was not written.
#include "client/GroupRenumbering.h"
#include "client/TfrmJuntarMesa.h"
#include "server/Srv_Dul47152.h"
#include "shared/messages/MensagemMetodo.h"

#include <QLoggingCategory>

namespace juntamesa {

Q_LOGGING_CATEGORY(lcSeats, "juntamesa.seats")

namespace {

QStringList tablesOf(ClientDataSet &selecao)
{
    QStringList tables;
    selecao.First();
    while (!selecao.Eof()) {
        tables.append(selecao.fieldText(QStringLiteral("NRMESA")));
        selecao.Next();
    }
    return tables;
}

} // namespace

void TfrmJuntarMesa::AtualizaPosicoes(const QString &NrJunMesa, ClientDataSet &selecao,
                                      GroupingPath caminho)
{
    const DataPacket posicoes = MensagemMetodo(
        getPosicoesMesas(CdFilial, CdLoja, NrJunMesa), true, 0, QStringLiteral("getPosicoesMesas"),
        QString::fromLatin1(UnitName), contexto({CdFilial, CdLoja, NrJunMesa}), IdEsquema);
    cdsPosicoesMesas.setData(posicoes);
    const RenumberingOutcome outcome
        = writeRenumbering(CdFilial, CdLoja, NrJunMesa, posicoes, tablesOf(selecao), caminho,
                           m_operationId.toString(QUuid::WithoutBraces));
    if (!outcome.error.isEmpty()) {
        qCWarning(lcSeats).noquote()
            << "seats not renumbered, group" << NrJunMesa << ":" << outcome.error;
        Aviso(msgPadrao.Msg(QStringLiteral("LUGAR_N_GRAV"))
                  .replace(QStringLiteral("%s"), outcome.error),
              tmBloqueio);
        return;
    }
    for (const SeatChange &kept : outcome.kept) {
        qCWarning(lcSeats).noquote() << "seat kept, changed since the read: table" << kept.NRMESA
                                     << "sale" << kept.NRVENDAREST << "item" << kept.NRPRODCOMVEN;
    }
    // Staff must not believe the seats are right when some kept their old number.
    const qsizetype falhas = outcome.kept.size();
    if (falhas > 0) {
        Aviso(falhas == 1 ? msgPadrao.Msg(QStringLiteral("LUGAR_N_ATU1"))
                          : msgPadrao.Msg(QStringLiteral("LUGAR_N_ATU"))
                                .replace(QStringLiteral("%s"), QString::number(falhas)),
              tmBloqueio);
    }
}

// Groupings written before a terminal stopped, without their renumbering, are finished when the
// screen opens on their store.
void TfrmJuntarMesa::TerminaRenumeracoes()
{
    const PendingOutcome outcome = finishPendingRenumberings(CdFilial, CdLoja);
    if (!outcome.groups.isEmpty())
        qCInfo(lcSeats).noquote() << "renumbering finished for groups" << outcome.groups.join(u',');
    for (const QString &error : outcome.errors)
        qCWarning(lcSeats).noquote() << "unfinished renumbering left as it is:" << error;
}

} // namespace juntamesa
