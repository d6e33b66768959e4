#pragma once

#include "shared/messages/TMessages.h"
#include "shared/messages/TTipoMsg.h"

#include <QDialog>

class QLabel;

namespace juntamesa {

class TBlendedBitBtn;
class TFooterLabel;
class TShape;

// The undo screen: a frameless modal form in the grouping screen's style that shows the group's
// tables and the seats the undo restores; Enter undoes the grouping, Esc leaves.
class TfrmDesfazJuncao : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDesfazJuncao(const QString &NrJunMesa, QWidget *owner = nullptr);

    static constexpr const char *UnitName = "Cli_Dul47152";

    TShape *Shape1 = nullptr;
    QLabel *lblCabec = nullptr;
    QLabel *lblLugares = nullptr;
    QLabel *lblInstrucao = nullptr;
    TBlendedBitBtn *sbtConfirmar = nullptr;
    TBlendedBitBtn *sbtSair = nullptr;
    TFooterLabel *lblCodTela = nullptr;
    TMessages msgPadrao;

    QString NrJunMesa;
    QString CdFilial;
    QString CdLoja;
    QString IdEsquema;
    QString CdCaixa;
    QString CdOperadorLogin;
    QString NmOperadorLogin;

    // Reads what the undo will restore and shows it.
    void CarregaPrevia();
    void sbtConfirmarClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createComponents();
    void LerParametrosVek();
    void Aviso(const QString &texto, TTipoMsg tipo);
    template<class F>
    void guarded(const char *metodo, F &&handler);

    QStringList m_mesas;
};

} // namespace juntamesa
