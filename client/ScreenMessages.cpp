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

QString TfrmJuntarMesa::tooFewTablesMessage()
{
    QString text = msgPadrao.Msg(QStringLiteral("OPEINV"));
    if (cdsMesaJun.RecordCount() != 1)
        return text;
    return text + u' ' + msgPadrao.Msg(QStringLiteral("OPEINV_UMA"));
}

// A new group's number is read from the store's group tables, through the last table of the
// walk; the plain text is shown when it cannot be read.
QString TfrmJuntarMesa::successMessage()
{
    QString text = msgPadrao.Msg(QStringLiteral("TRANSOK"));
    QString group = NrJunMesaAtual;
    if (EmptyString(group)) {
        const ResultVariant result = getMesas(CdFilial, CdLoja);
        if (const auto *packet = std::get_if<DataPacket>(&result)) {
            ClientDataSet members;
            members.setData(*packet);
            if (members.Locate(NRMESA, cdsMesaJun.fieldText(NRMESA)))
                group = members.fieldText(QStringLiteral("NRJUNMESA"));
        }
    }
    if (EmptyString(group))
        return text;
    return text + u' '
        + msgPadrao.Msg(QStringLiteral("TRANSOK_NR")).replace(QStringLiteral("%s"), group);
}

} // namespace juntamesa
