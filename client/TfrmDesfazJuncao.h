#pragma once

#include "client/ScreenContext.h"
#include "server/UndoPlan.h"

#include <QDialog>
#include <QUuid>
#include <functional>

class QLabel;
class QListWidget;

namespace juntamesa {

class TBlendedBitBtn;
class TFooterLabel;
class TShape;

// The undo screen: a frameless modal form in the grouping screen's style that lists the group's
// tables and shows the seats the undo restores and those the current table gets back when it is
// taken out; Enter undoes the grouping, R (or its button) takes the current table out, ↑ ↓ move
// the current table, Esc leaves.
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
    QListWidget *lstMesas = nullptr;
    TBlendedBitBtn *sbtRetirar = nullptr;
    TBlendedBitBtn *sbtConfirmar = nullptr;
    TBlendedBitBtn *sbtSair = nullptr;
    TFooterLabel *lblCodTela = nullptr;

    QString NrJunMesa;

    // Reads what the undo will restore and shows it.
    void loadPreview();
    void sbtConfirmarClick();
    void sbtRetirarClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createComponents();
    void loadTerminalContext();
    void showPreview();
    QString currentTable() const;
    void runWrite(const std::function<ResultVariant(const QUuid &)> &write,
                  const QString &operation, const QString &detail, const QString &done);
    QString auditWritten(const QUuid &operacao, const QString &operation, const QString &motivo,
                         const QString &detalhe);
    void finishWrite(const DataPacket &escrito, const QString &auditoria, const QString &done);
    template<class F>
    void guarded(const char *method, F &&handler);

    QStringList m_mesas;
    QList<UndoItem> m_itens;
};

} // namespace juntamesa
