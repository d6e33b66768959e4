// The texts of the confirm action that say more than the message table's own: the table count a
// new group needs and the number of the group just written.
#include "client/TfrmJuntarMesa.h"
#include "client/UnitState.h"
#include "server/Srv_Dul47152.h"
#include "shared/messages/TextServices.h"

namespace juntamesa {

namespace {

const QString NRMESA = QStringLiteral("NRMESA");

} // namespace

QString TfrmJuntarMesa::RecusaPoucasMesas()
{
    const QString texto = msgPadrao.Msg(QStringLiteral("OPEINV"));
    if (cdsMesaJun.RecordCount() != 1)
        return texto;
    return texto + u' ' + msgPadrao.Msg(QStringLiteral("OPEINV_UMA"));
}

// A new group's number is read from the store's group tables, through the last table of the
// walk; the plain text is shown when it cannot be read.
QString TfrmJuntarMesa::MensagemSucesso()
{
    const QString texto = msgPadrao.Msg(QStringLiteral("TRANSOK"));
    QString numero = NrJunMesaAtual;
    if (EmptyString(numero)) {
        const ResultVariant result = getMesas(CdFilial, CdLoja);
        if (const auto *mesas = std::get_if<DataPacket>(&result)) {
            ClientDataSet grupos;
            grupos.setData(*mesas);
            if (grupos.Locate(NRMESA, cdsMesaJun.fieldText(NRMESA)))
                numero = grupos.fieldText(QStringLiteral("NRJUNMESA"));
        }
    }
    if (EmptyString(numero))
        return texto;
    return texto + u' '
        + msgPadrao.Msg(QStringLiteral("TRANSOK_NR")).replace(QStringLiteral("%s"), numero);
}

} // namespace juntamesa
