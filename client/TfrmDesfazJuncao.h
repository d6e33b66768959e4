#pragma once

#include "client/ScreenContext.h"

#include <QDialog>

class QLabel;

namespace juntamesa {

class TBlendedBitBtn;
class TFooterLabel;
class TShape;

// The undo screen: a frameless modal form in the grouping screen's style that shows the group's
// tables and the seats the undo restores; Enter undoes the grouping, Esc leaves.
class TfrmDesfazJuncao : public QDialog, public ScreenContext
{
    Q_OBJECT
public:
    explicit TfrmDesfazJuncao(const QString &number, QWidget *owner = nullptr);

    TShape *Shape1 = nullptr;
    QLabel *lblCabec = nullptr;
    QLabel *lblAviso = nullptr; // under the title: why the group cannot be undone
    QLabel *lblLugares = nullptr;
    QLabel *lblInstrucao = nullptr;
    TBlendedBitBtn *sbtConfirmar = nullptr;
    TBlendedBitBtn *sbtSair = nullptr;
    TFooterLabel *lblCodTela = nullptr;

    QString NrJunMesa;

    // Reads what the undo will restore and shows it.
    void loadPreview();
    void sbtConfirmarClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createComponents();
    void loadTerminalContext();
    template<class F>
    void guarded(const char *method, F &&handler);

    QStringList m_mesas;
};

} // namespace juntamesa
