#pragma once

#include "client/ScreenContext.h"
#include "client/TableNumberSearch.h"
#include "platform/ClientDataSet.h"
#include "platform/ClientDataSetModel.h"
#include "seats/SeatRenumbering.h"
#include "server/GroupingOutcome.h"
#include "shared/fiscal/LogControleAcess.h"
#include "shared/messages/ErrorHandler.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QUuid>
#include <functional>

class QFrame;
class QKeyEvent;
class QLabel;

namespace juntamesa {

class LiveListNotice;
class LiveListPoller;
class TBlendedBitBtn;
class TDBGrid;
class TFooterLabel;
class TShape;
struct LiveListUpdate;
struct RenumberingNotice;

// The group-tables screen: a frameless modal form with the available tables on the left, the
// tables chosen for the group on the right, the moves between them and the confirm action.
class TfrmJuntarMesa : public QDialog, public ScreenContext
{
    Q_OBJECT
public:
    explicit TfrmJuntarMesa(QWidget *owner = nullptr);
    ~TfrmJuntarMesa() override;

    void InicializaForm(const QString &NrJunMesa);

    // Components, in creation order.
    TShape *Shape1 = nullptr;
    QLabel *lblCabec = nullptr;
    TBlendedBitBtn *sbtConfirmar = nullptr;
    QLabel *Label3 = nullptr;
    TFooterLabel *lblCodTela = nullptr;
    TBlendedBitBtn *sbtSair = nullptr;
    TBlendedBitBtn *blbTabAnterior = nullptr;
    TBlendedBitBtn *sbtProxOrig = nullptr;
    TBlendedBitBtn *sbtAntDest = nullptr;
    TBlendedBitBtn *sbtProxDest = nullptr;
    TBlendedBitBtn *sbtAdicionar = nullptr;
    TBlendedBitBtn *sbtRemover = nullptr;
    TBlendedBitBtn *sbtAdicionarT = nullptr;
    TBlendedBitBtn *sbtRemoverT = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label4 = nullptr;
    QFrame *Panel1 = nullptr;
    QFrame *Panel2 = nullptr;
    TDBGrid *dbgMesaJun = nullptr;
    TDBGrid *dbgMesa = nullptr;
    LiveListNotice *lblListNotice = nullptr;

    // Keeps both lists following the database while the screen is open.
    LiveListPoller *livePoller = nullptr;

    ClientDataSet cdsMesaVen;
    ClientDataSet cdsMesaJun;
    ClientDataSet cdsValidaJuncao;
    ClientDataSet cdsNrJuncao;
    ClientDataSet cdsMesas;
    ClientDataSet cdsPosicoesMesas;
    ClientDataSet cdsParametrosVek;
    ClientDataSetModel dtsMesaVen;
    ClientDataSetModel dtsMesaJun;

    // Event handlers.
    void FormCreate(QObject *sender);
    void FormActivate(QObject *sender);
    void FormClose(QObject *sender, int &action);
    void FormKeyDown(QObject *sender, int &key, Qt::KeyboardModifiers shift);
    void FormKeyPress(QObject *sender, QChar &key);
    void dbgMesaKeyDown(QObject *sender, int &key, Qt::KeyboardModifiers shift);
    void dbgMesaJunKeyDown(QObject *sender, int &key, Qt::KeyboardModifiers shift);
    void sbtAdicionarClick(QObject *sender);
    void sbtAdicionarTClick(QObject *sender);
    void sbtRemoverTClick(QObject *sender);
    void sbtRemoverClick(QObject *sender);
    void sbtAntOrigClick(QObject *sender);
    void sbtProxOrigClick(QObject *sender);
    void sbtAntDestClick(QObject *sender);
    void sbtProxDestClick(QObject *sender);
    void sbtConfirmarClick(QObject *sender);
    void sbtSairClick(QObject *sender);
    void followDatabase(const LiveListUpdate &update);

    void CarregaMesas();
    void AtualizaPosicoes(const QString &NrJunMesa, ClientDataSet &selecao, GroupingPath caminho);
    void finishRenumberings();

    // The confirmation's operation id, created when the cashier answers Sim and kept while the
    // group and tables confirmed stay the same, until a success.
    QUuid m_operationId;

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createComponents();
    void nameComponents();
    void bindEvents();
    void loadTerminalContext();
    void showGroupOnOpening();
    void forgetLeftTables();
    void moveRow(ClientDataSet &from, ClientDataSet &to);
    void createSelection();
    void pickTypedTable(QChar digit);
    void endTypedNumber(bool keepsMiss);
    void moveKeyboardBetweenLists(int key);
    void previewKey(QKeyEvent *keyEvent);
    void AtualizaDicas();
    void updateButtonsAfterAdding();
    void updateButtonsAfterRemoving();
    bool PerguntaComPrevia(GroupingPath caminho);
    QString PreviaAgrupamento(GroupingPath caminho);
    void showRenumbering(const RenumberingNotice &notice);
    QString selectedTableList();
    QString successMessage();
    QString tooFewTablesMessage();
    AuditWrite auditGrouping(const QString &detail, QString *pendingReason = nullptr);
    void confirmNewGroup();
    void confirmAddition();
    // What stayed undone after a committed group write, for the cashier.
    struct PendingSteps
    {
        QStringList texts;
        bool failed = false;
    };
    void finishCommittedWrite(const GroupingOutcome &outcome, const QString &detail,
                              GroupingPath path);
    void writeGroupingAudit(const QString &detail, PendingSteps &pending);
    void runAfterCommit(PendingSteps &pending, const QString &whatWasNotDone,
                        const std::function<void()> &step);
    void useOperationFor(const QString &mesas);
    bool refuseSeparatorTables(int minimum);
    QList<LeftOutTable> tablesWithSeparator();
    // Runs an event handler under the general error handler.
    template<class F>
    void guarded(const char *method, F &&handler)
    {
        runGuarded(ErrorContext {QString::fromLatin1(method), QString::fromLatin1(UnitName),
                                 CdFilial + u'-' + CdLoja, IdEsquema},
                   std::forward<F>(handler));
    }

    // The key press the form last previewed, until another key event arrives: Qt hands an
    // ignored key to each parent in turn, and the form must act on it only once.
    const QEvent *m_previewedKey = nullptr;
    TypedNumber m_typedNumber;
    bool m_typedMissed = false; // the number typed last found no available table
    QStringList m_leftTables; // the chosen tables the line says left the selection
    QString m_operationInputs; // the group and tables m_operationId was made for
    QElapsedTimer m_clock;
};

} // namespace juntamesa
