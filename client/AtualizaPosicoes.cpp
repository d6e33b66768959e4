// Seat renumbering: the items of the newly joined tables get seats that continue after the
// people count of the group's first table.
#include "client/TfrmJuntarMesa.h"
#include "server/Srv_Dul47152.h"
#include "shared/messages/MensagemMetodo.h"

#include <QLoggingCategory>

namespace juntamesa {

Q_LOGGING_CATEGORY(lcSeats, "juntamesa.seats")

namespace {

int toPeopleCount(const QString &text)
{
    bool ok = false;
    const int count = text.trimmed().toInt(&ok);
    if (!ok) {
        const double real = text.trimmed().toDouble(&ok);
        if (ok && real == double(int(real)))
            return int(real);
        throw std::invalid_argument(
            QStringLiteral("Número de pessoas inválido na mesa principal: \"%1\".")
                .arg(text)
                .toStdString());
    }
    return count;
}

} // namespace

void TfrmJuntarMesa::AtualizaPosicoes(const QString &NrJunMesa, ClientDataSet &selecao)
{
    cdsPosicoesMesas.setData(MensagemMetodo(
        getPosicoesMesas(CdFilial, CdLoja, NrJunMesa), true, 0, QStringLiteral("getPosicoesMesas"),
        QString::fromLatin1(UnitName), contexto({CdFilial, CdLoja, NrJunMesa}), IdEsquema));
    cdsPosicoesMesas.First();
    const QString primeiraMesa = cdsPosicoesMesas.fieldText(QStringLiteral("NRMESA"));
    QString ultimaChave;
    int lugar = 0;
    int falhas = 0;
    while (!cdsPosicoesMesas.Eof()) {
        const QString mesa = cdsPosicoesMesas.fieldText(QStringLiteral("NRMESA"));
        const QString lugarAtual = cdsPosicoesMesas.fieldText(QStringLiteral("NRLUGARMESA"));
        if (mesa == primeiraMesa) {
            lugar = toPeopleCount(cdsPosicoesMesas.fieldText(QStringLiteral("NRPESMESAVEN")));
            cdsPosicoesMesas.Next();
            continue;
        }
        const QString chave = mesa + u'_' + lugarAtual;
        if (chave != ultimaChave) {
            ++lugar;
            ultimaChave = chave;
        }
        if (selecao.Locate(QStringLiteral("NRMESA"), mesa)) {
            const ResultVariant result = setNrLugarMesa(
                cdsPosicoesMesas.fieldText(QStringLiteral("CDFILIAL")),
                cdsPosicoesMesas.fieldText(QStringLiteral("CDLOJA")),
                cdsPosicoesMesas.fieldText(QStringLiteral("NRVENDAREST")),
                cdsPosicoesMesas.fieldText(QStringLiteral("NRPRODCOMVEN")), lugarAtual, lugar);
            if (const QString *erro = std::get_if<QString>(&result)) {
                ++falhas;
                qCWarning(lcSeats).noquote()
                    << "lugar não atualizado: mesa" << mesa << "venda"
                    << cdsPosicoesMesas.fieldText(QStringLiteral("NRVENDAREST")) << "item"
                    << cdsPosicoesMesas.fieldText(QStringLiteral("NRPRODCOMVEN")) << ":" << *erro;
            }
        }
        cdsPosicoesMesas.Next();
    }
    // Staff must not believe the seats are right when some kept their old number.
    if (falhas > 0) {
        Aviso(falhas == 1 ? msgPadrao.Msg(QStringLiteral("LUGAR_N_ATU1"))
                          : msgPadrao.Msg(QStringLiteral("LUGAR_N_ATU"))
                                .replace(QStringLiteral("%s"), QString::number(falhas)),
              tmBloqueio);
    }
}

} // namespace juntamesa
