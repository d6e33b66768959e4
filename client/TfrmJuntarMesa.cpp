#include "client/TfrmJuntarMesa.h"

#include "client/GroupOnOpening.h"
#include "client/LiveListNotice.h"
#include "client/LiveListPoller.h"
#include "client/ScreenCursor.h"
#include "client/TDBGrid.h"
#include "client/TFooterLabel.h"
#include "client/TShape.h"
#include "client/UnitState.h"
#include "server/Srv_Dul47152.h"
#include "server/TrdmJuntarMesa.h"
#include "shared/controls/KeyHolds.h"
#include "shared/controls/TBlendedBitBtn.h"
#include "shared/controls/WindowKeyGate.h"
#include "shared/dialogs/Trad.h"
#include "shared/fiscal_ui/FiscalServices.h"
#include "shared/messages/TextServices.h"
#include "shared/terminal/TerminalContext.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>

namespace juntamesa {

namespace {

const QList<ClientDataSetModel::Column> kGridColumns = {
    {QStringLiteral("NRMESA"), QStringLiteral("Mesa")},
};

// Keys whose action asks, confirms, closes or opens a dialog: held down, they act only once.
bool actsOnce(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape
        || key == Qt::Key_F1;
}

bool isKeyEvent(const QEvent *event)
{
    return event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease
        || event->type() == QEvent::ShortcutOverride;
}

// Keys that end the number being typed, besides the letters.
bool endsTypedNumber(int key)
{
    return actsOnce(key) || key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left
        || key == Qt::Key_Right;
}

} // namespace

TfrmJuntarMesa::TfrmJuntarMesa(QWidget *owner)
    : QDialog(owner), dtsMesaVen(&cdsMesaVen, kGridColumns), dtsMesaJun(&cdsMesaJun, kGridColumns)
{
    setObjectName(QStringLiteral("frmJuntarMesa"));
    setModal(true);
    cdsMesaVen.setFieldDefs({{QStringLiteral("NRMESA"), FieldType::String, 4},
                             {QStringLiteral("NMMESA"), FieldType::String, 20},
                             {QStringLiteral("CDFILIAL"), FieldType::String, 20},
                             {QStringLiteral("CDLOJA"), FieldType::String, 20},
                             {QStringLiteral("IDSTMESAAUX"), FieldType::String, 20}});
    cdsMesaVen.setIndexFieldNames(QStringLiteral("NRMESA"));
    cdsMesaJun.setFieldDefs({{QStringLiteral("NRMESA"), FieldType::String, 4},
                             {QStringLiteral("NMMESA"), FieldType::String, 20},
                             {QStringLiteral("CDFILIAL"), FieldType::String, 20},
                             {QStringLiteral("CDLOJA"), FieldType::String, 20},
                             {QStringLiteral("NRVENDAREST"), FieldType::String, 20},
                             {QStringLiteral("IDSTMESAAUX"), FieldType::String, 20},
                             {QStringLiteral("DTHRABERMESA"), FieldType::DateTime, 0}});
    cdsMesaJun.setIndexFieldNames(QStringLiteral("NRMESA"));
    createComponents();
    livePoller = new LiveListPoller(this);
    nameComponents();
    bindEvents();
    qApp->installEventFilter(this);
    // Made after the form's own filter, so that it sees each key first.
    new WindowKeyGate(*this);
    m_clock.start();
    FormCreate(this);
}

TfrmJuntarMesa::~TfrmJuntarMesa()
{
    qApp->removeEventFilter(this);
    // Closing frees the form later; the entry must then not free it a second time.
    if (frmJuntarMesa == this)
        frmJuntarMesa = nullptr;
}

// Components answer to their names, for hosts that automate the screen and for tests.
void TfrmJuntarMesa::nameComponents()
{
    // The loop below dereferences each pointer, so createComponents must have set them all.
    const std::pair<QObject *, const char *> names[] = {
        {Shape1, "Shape1"},
        {lblCabec, "lblCabec"},
        {sbtConfirmar, "sbtConfirmar"},
        {Label3, "Label3"},
        {lblCodTela, "lblCodTela"},
        {sbtSair, "sbtSair"},
        {blbTabAnterior, "blbTabAnterior"},
        {sbtProxOrig, "sbtProxOrig"},
        {sbtAntDest, "sbtAntDest"},
        {sbtProxDest, "sbtProxDest"},
        {sbtAdicionar, "sbtAdicionar"},
        {sbtRemover, "sbtRemover"},
        {sbtAdicionarT, "sbtAdicionarT"},
        {sbtRemoverT, "sbtRemoverT"},
        {Label2, "Label2"},
        {Label1, "Label1"},
        {Label4, "Label4"},
        {Panel1, "Panel1"},
        {Panel2, "Panel2"},
        {dbgMesaJun, "dbgMesaJun"},
        {dbgMesa, "dbgMesa"},
    };
    for (const auto &[component, name] : names)
        component->setObjectName(QString::fromLatin1(name));
}

void TfrmJuntarMesa::bindEvents()
{
    const auto click = [this](TBlendedBitBtn *button, const char *name,
                              void (TfrmJuntarMesa::*handler)(QObject *)) {
        // The button, name and handler are captured by value because the connection outlives this
        // method. The name is kept as a bare pointer, so callers must pass a string literal.
        connect(button, &QAbstractButton::clicked, this, [this, button, name, handler] {
            guarded(name, [&] { (this->*handler)(button); });
        });
    };
    click(sbtConfirmar, "sbtConfirmarClick", &TfrmJuntarMesa::sbtConfirmarClick);
    click(sbtSair, "sbtSairClick", &TfrmJuntarMesa::sbtSairClick);
    // The button and its handler have different names here; errors are reported under
    // sbtAntOrigClick.
    click(blbTabAnterior, "sbtAntOrigClick", &TfrmJuntarMesa::sbtAntOrigClick);
    click(sbtProxOrig, "sbtProxOrigClick", &TfrmJuntarMesa::sbtProxOrigClick);
    click(sbtAntDest, "sbtAntDestClick", &TfrmJuntarMesa::sbtAntDestClick);
    click(sbtProxDest, "sbtProxDestClick", &TfrmJuntarMesa::sbtProxDestClick);
    click(sbtAdicionar, "sbtAdicionarClick", &TfrmJuntarMesa::sbtAdicionarClick);
    click(sbtAdicionarT, "sbtAdicionarTClick", &TfrmJuntarMesa::sbtAdicionarTClick);
    click(sbtRemoverT, "sbtRemoverTClick", &TfrmJuntarMesa::sbtRemoverTClick);
    click(sbtRemover, "sbtRemoverClick", &TfrmJuntarMesa::sbtRemoverClick);
    dbgMesa->setOnKeyDown(
        [this](int &key, Qt::KeyboardModifiers shift) { dbgMesaKeyDown(dbgMesa, key, shift); });
    dbgMesaJun->setOnKeyDown([this](int &key, Qt::KeyboardModifiers shift) {
        dbgMesaJunKeyDown(dbgMesaJun, key, shift);
    });
    // A double click or double tap on a row moves that table across, as A or D would.
    connect(dbgMesa, &QAbstractItemView::doubleClicked, this,
            [this] { guarded("sbtAdicionarClick", [this] { sbtAdicionarClick(sbtAdicionar); }); });
    connect(dbgMesaJun, &QAbstractItemView::doubleClicked, this,
            [this] { guarded("sbtRemoverClick", [this] { sbtRemoverClick(sbtRemover); }); });
    connect(livePoller, &LiveListPoller::updated, this, [this](const LiveListUpdate &update) {
        guarded("followDatabase", [&] { followDatabase(update); });
    });
}

void TfrmJuntarMesa::FormCreate(QObject *sender)
{
    Trad(qobject_cast<QWidget *>(sender));
}

// Prepares one opening of the screen: an empty number starts a new group, any other adds tables to
// that group. The number and the flags are module globals that outlive a form, so they are reset
// here; without clearing MesasCarregadas a second opening would show no available tables loaded by
// FormActivate.
void TfrmJuntarMesa::InicializaForm(const QString &NrJunMesa)
{
    NrJunMesaAtual = NrJunMesa;
    MesasCarregadas = false;
    if (!rdmJuntarMesa)
        rdmJuntarMesa = new TrdmJuntarMesa;
    rdmJuntarMesa->setConnected(true);
    lblCodTela->setText(MontaRodapeGeral(true, QStringLiteral("DUL47152"), QStringLiteral("S")));
    loadTerminalContext();
    drainAuditOutbox();
    PrimeiraInclusao = true;
    dbgMesaJun->SetDefaultColors(true);
    dbgMesa->SetDefaultColors(true);
}

// The six context values come from the first row of the terminal context file, each as text;
// without the file they stay empty. A column missing from the file is an error.
void TfrmJuntarMesa::loadTerminalContext()
{
    DataPacket file;
    if (!readTerminalContextFile(file))
        return;
    cdsParametrosVek.setData(file);
    cdsParametrosVek.First();
    useTerminalContext(terminalContextOf(file, MissingColumn::Fails));
}

void TfrmJuntarMesa::FormActivate(QObject *)
{
    update();
    if (!MesasCarregadas) {
        MesasCarregadas = true;
        finishRenumberings();
        livePoller->start(CdFilial, CdLoja);
        const ResultVariant result = getRetornaMesas(CdFilial, CdLoja);
        // The screen now waits for the user: the pointer is theirs again.
        RestoreCursor();
        cdsMesaVen.setData(checkResult(result, "getRetornaMesas", {CdFilial, CdLoja}));
        // The keyboard starts where the tables to pick are.
        dbgMesa->setFocus(Qt::OtherFocusReason);
        if (!EmptyString(NrJunMesaAtual))
            showGroupOnOpening();
    }
    if (EmptyString(NrJunMesaAtual))
        lblCabec->setText(msgPadrao.Msg(QStringLiteral("AGRUPAMENTO")));
    else
        lblCabec->setText(msgPadrao.Msg(QStringLiteral("ADICMESA"))
                              .replace(QStringLiteral("%s"), NrJunMesaAtual));
}

// The group tables are added to, as it stands when the screen opens: its tables, or why
// nothing can be added to it, with the confirm button off. The write checks again, since
// another terminal may change the group meanwhile.
void TfrmJuntarMesa::showGroupOnOpening()
{
    const QString refusal = groupRefusalOnOpening(NrJunMesaAtual);
    sbtConfirmar->setEnabled(refusal.isEmpty());
    if (!refusal.isEmpty()) {
        lblListNotice->setGroup(refusal);
        return;
    }
    lblListNotice->setGroup(groupTablesLine(
        NrJunMesaAtual, checkResult(getMesas(CdFilial, CdLoja), "getMesas", {CdFilial, CdLoja}),
        msgPadrao));
}

// Deletion is deferred because this runs inside the form's own close event, often within a
// button's click; deleting at once would destroy the object whose methods are still on the stack.
void TfrmJuntarMesa::FormClose(QObject *, int &)
{
    FormCriado = false;
    livePoller->stop();
    deleteLater();
}

void TfrmJuntarMesa::sbtSairClick(QObject *)
{
    close();
}

void TfrmJuntarMesa::FormKeyDown(QObject *, int &key, Qt::KeyboardModifiers)
{
    if (endsTypedNumber(key))
        endTypedNumber(false);
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        sbtConfirmarClick(sbtConfirmar);
    if (key == Qt::Key_Escape)
        sbtSairClick(sbtSair);
    if (key == Qt::Key_F1)
        RelFiscais();
    if (key == Qt::Key_Left || key == Qt::Key_Right)
        moveKeyboardBetweenLists(key);
}

bool TfrmJuntarMesa::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        guarded("FormActivate", [this] { FormActivate(this); });
    return QDialog::event(event);
}

void TfrmJuntarMesa::closeEvent(QCloseEvent *event)
{
    int action = 0;
    FormClose(this, action);
    QDialog::closeEvent(event);
}

// The form previews every key: its handlers run before the focused control's, which then gets
// the key as usual. A key Qt then hands on to the parents is not previewed again, also when the
// handler moved the focus (a dialog came and went).
bool TfrmJuntarMesa::eventFilter(QObject *watched, QEvent *event)
{
    // A tap or click is the cashier acting again, and picks a row another way: an A after it
    // adds that row.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()
        && isAncestorOf(static_cast<QWidget *>(watched))) {
        if (m_typedMissed)
            endTypedNumber(false);
        if (!m_leftTables.isEmpty())
            forgetLeftTables();
    }
    if (!isKeyEvent(event))
        return false;
    if (event->type() != QEvent::KeyPress || event != m_previewedKey)
        m_previewedKey = nullptr;
    if (event->type() != QEvent::KeyPress || m_previewedKey || !isVisible())
        return false;
    QWidget *focus = QApplication::focusWidget();
    const QObject *receiver = focus && isAncestorOf(focus) ? focus : this;
    if (watched != receiver)
        return false;
    previewKey(static_cast<QKeyEvent *>(event));
    m_previewedKey = event;
    return false;
}

// Runs the form's key handlers for one key press.
void TfrmJuntarMesa::previewKey(QKeyEvent *keyEvent)
{
    int key = keyEvent->key();
    if (!m_leftTables.isEmpty())
        forgetLeftTables();
    if (!KeyHolds::current().note(*keyEvent).repeat || !actsOnce(key))
        guarded("FormKeyDown", [&] { FormKeyDown(this, key, keyEvent->modifiers()); });
    if (!keyEvent->text().isEmpty()) {
        QChar character = keyEvent->text().at(0);
        guarded("FormKeyPress", [&] { FormKeyPress(this, character); });
    }
}

} // namespace juntamesa
