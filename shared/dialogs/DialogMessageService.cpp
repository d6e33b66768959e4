/*
 * Shows messages and yes/no questions in one modal, frameless box and tells whether a question was
 * accepted. Both Mensagem() forms lead to showBox(), which builds the box for the active window,
 * guards its keys, sizes and centres it, and waits for the answer. The style sheet finds its
 * widgets by the object names given while building, so names and style must change together.
 */
#include "shared/dialogs/DialogMessageService.h"

#include "shared/controls/CentreDialog.h"
#include "shared/controls/DialogKeyGuard.h"

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace juntamesa {

namespace {

// Stands in the style sheet wherever %1 does. The darker pressed and focus shades and the pale one
// are written out there, so a new accent needs them changed as well.
constexpr QStringView accent = u"#CC5B2C";

QString dialogStyle()
{
    return QStringLiteral("QFrame#frmMensagem { background: #FFFFFF; border: 2px solid %1; }"
                          "QLabel { font-family: Arial; font-size: 13px; color: #333333; }"
                          "QLabel#lblTitulo { font-weight: bold; color: %1; }"
                          "QLabel#lblTexto[bloqueio=\"true\"] { color: %1; }"
                          "QPushButton { min-width: 96px; min-height: 44px; border-radius: 8px;"
                          " font-family: Arial; font-size: 13px; font-weight: bold;"
                          " background: %1; color: #FFFFFF; border: 2px solid %1; }"
                          "QPushButton:pressed { background: #A8461F; border-color: #A8461F; }"
                          "QPushButton:focus { border-color: #7A3215; }"
                          "QPushButton#btnNao { background: #FFFFFF; color: %1; }"
                          "QPushButton#btnNao:pressed { background: #F6E1D8; }")
        .arg(accent);
}

QLabel *textLabel(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    // Shows the text as it is: without this Qt may take a text holding "<b>" for markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QPushButton *button(const QString &text, const QString &name, QWidget *parent)
{
    auto *result = new QPushButton(text, parent);
    result->setObjectName(name);
    result->setCursor(Qt::PointingHandCursor);
    return result;
}

// The answer buttons: "Sim" accepts and "Não" rejects a question; "OK" accepts anything else.
QHBoxLayout *buttonRow(QDialog &dialog, TTipoMsg kind)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    row->addStretch();
    QPushButton *accept = nullptr;
    if (kind == tmPergunta) {
        accept = button(QStringLiteral("Sim"), QStringLiteral("btnSim"), &dialog);
        QPushButton *reject = button(QStringLiteral("Não"), QStringLiteral("btnNao"), &dialog);
        // Escape also rejects a QDialog, so it answers a question the same way as "Não".
        QObject::connect(reject, &QPushButton::clicked, &dialog, &QDialog::reject);
        row->addWidget(accept);
        row->addWidget(reject);
    } else {
        accept = button(QStringLiteral("OK"), QStringLiteral("btnOk"), &dialog);
        row->addWidget(accept);
    }
    QObject::connect(accept, &QPushButton::clicked, &dialog, &QDialog::accept);
    // Being the default and having the focus, this button answers both Enter and Space without a
    // Tab first: "Sim" for a question, otherwise "OK".
    accept->setDefault(true);
    accept->setFocus();
    row->addStretch();
    return row;
}

// Wide enough that a stored text and its detail wrap in few lines, narrow enough that the box
// fits a small screen at a large scale factor.
int textWidth(const QDialog &dialog)
{
    constexpr int preferred = 400;
    // The 2 * 28 repeats the side margins that buildContent() sets; change both together.
    constexpr int frameAndMargins = 2 * 28 + 2 * 8;
    const QScreen *screen = dialog.parentWidget() ? dialog.parentWidget()->screen()
                                                  : QGuiApplication::primaryScreen();
    if (!screen)
        return preferred;
    // A screen 800 wide gives 400, one 320 wide gives 320 - 72 = 248, and one 240 wide is held at
    // 200.
    return qBound(200, screen->availableGeometry().width() - frameAndMargins, preferred);
}

void buildContent(QDialog &dialog, const QString &text, const QString &title, TTipoMsg kind,
                  const QString &detail)
{
    auto *frame = new QFrame(&dialog);
    frame->setObjectName(QStringLiteral("frmMensagem"));
    auto *content = new QVBoxLayout(frame);
    content->setContentsMargins(28, 24, 28, 20);
    content->setSpacing(20);
    // An empty title gets no label, since even a blank one would take up a row and its spacing.
    if (!title.isEmpty())
        content->addWidget(textLabel(title, QStringLiteral("lblTitulo"), frame));
    // The style sheet colours this text by its "bloqueio" property. Qt does not restyle a widget
    // when such a property changes later, so it is set before the box is shown.
    QLabel *body = textLabel(text, QStringLiteral("lblTexto"), frame);
    // Every blocked operation looks the same, whatever kind the caller gave it.
    body->setProperty("bloqueio",
                      kind == tmBloqueio || text.startsWith(QStringLiteral("Operação bloqueada")));
    // A label that wraps would otherwise settle for a narrower, taller shape.
    body->setMinimumWidth(textWidth(dialog));
    content->addWidget(body);
    if (!detail.isEmpty()) {
        QLabel *detailLabel = textLabel(detail, QStringLiteral("lblDetalhe"), frame);
        detailLabel->setAlignment(Qt::AlignLeft);
        content->addWidget(detailLabel);
    }
    content->addLayout(buttonRow(dialog, kind));

    auto *outer = new QVBoxLayout(&dialog);
    // Without margins the frame fills the window, so its border is the edge of the box.
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
}

bool showBox(const QString &text, const QString &title, TTipoMsg kind, const QString &detail)
{
    // Asked before the box exists, since the box becomes the active window once shown. It may be
    // null; textWidth() then uses the primary screen.
    QWidget *parent = QApplication::activeWindow();
    QDialog dialog(parent, Qt::Dialog | Qt::FramelessWindowHint);
    dialog.setObjectName(QStringLiteral("dlgMensagem"));
    dialog.setWindowTitle(title);
    dialog.setModal(true);
    dialog.setStyleSheet(dialogStyle());
    buildContent(dialog, text, title, kind, detail);
    // Made before exec(), so that it is in place when the box appears. The dialog owns it, which
    // is why no pointer is kept.
    new DialogKeyGuard(dialog);
    // Centring needs the final size, so this comes first.
    dialog.adjustSize();
    centreDialog(dialog, parent);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Only "Sim" gives true. "OK" on any other kind gives false, so the result says nothing about
    // a plain message.
    return kind == tmPergunta && accepted;
}

} // namespace

// The unnamed arguments have no effect. This form shows a title but no detail, the shorter one a
// detail but no title.
bool DialogMessageService::Mensagem(const QString &text, const QString &title, const QString &,
                                    const QString &, TTipoMsg kind, const QString &,
                                    const QString &, int, ClientDataSet *)
{
    return showBox(text, title, kind, QString());
}

bool DialogMessageService::Mensagem(const QString &text, const QString &detail, TTipoMsg kind)
{
    return showBox(text, QString(), kind, detail);
}

void installDialogMessageService()
{
    // Static, so the registered pointer stays valid after this function returns; a second call
    // registers the same object.
    static DialogMessageService service;
    setMessageService(&service);
}

} // namespace juntamesa
