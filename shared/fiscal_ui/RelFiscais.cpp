/*
 * Builds and runs a modal window that lists the audit log of this terminal's store.
 * RelFiscaisEntry creates the dialog on the stack and buildContent fills it, reading the log once
 * before the window appears, so entries written while it is open do not show up. The read goes
 * from terminalStore to auditEntries, and its result picks either the table or an error label.
 * Widgets are tied to the style sheet by object name.
 */
#include "shared/fiscal_ui/RelFiscais.h"

#include "platform/DatabaseError.h"
#include "shared/controls/CentreDialog.h"
#include "shared/controls/DialogKeyGuard.h"
#include "shared/fiscal/LogControleAcess.h"
#include "shared/fiscal/TerminalStore.h"

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace juntamesa {

namespace {

// The # selectors match the object names given to the widgets below; renaming one side alone drops
// that widget's look without any error.
QString dialogStyle()
{
    return QStringLiteral("QFrame#frmMenuFiscal { background: #FFFFFF; border: 2px solid #CC5B2C; }"
                          "QLabel#lblTitulo { font-family: Arial; font-size: 16px;"
                          " font-weight: bold; color: #CC5B2C; }"
                          "QLabel#lblErro { font-family: Arial; font-size: 13px; color: #CC5B2C; }"
                          "QTableWidget { font-family: Arial; font-size: 13px; color: #333333;"
                          " gridline-color: #E0E0E0; border: 1px solid #E0E0E0; }"
                          "QHeaderView::section { font-family: Arial; font-size: 13px;"
                          " font-weight: bold; background: #F6E1D8; color: #333333;"
                          " border: none; padding: 4px; }"
                          "QPushButton#btnFechar { min-width: 160px; min-height: 56px;"
                          " border-radius: 8px; font-family: Arial; font-size: 16px;"
                          " font-weight: bold; background: #CC5B2C; color: #FFFFFF;"
                          " border: 2px solid #CC5B2C; }"
                          "QPushButton#btnFechar:pressed { background: #A8461F; }"
                          "QPushButton#btnFechar:focus { border-color: #7A3215; }");
}

// The store's entries, or why they cannot be read.
struct LoadedEntries
{
    QList<AuditEntry> entries;
    // Decides what is shown: while it is empty the table appears, even with no rows for a store
    // that has no entries.
    QString error;
};

// Turns a DatabaseError into text for the dialog. Reading the context file and querying the log
// share one try block because both can throw it.
LoadedEntries loadEntries()
{
    try {
        const TerminalStore store = terminalStore();
        return {auditEntries(store.CDFILIAL, store.CDLOJA), {}};
    } catch (const DatabaseError &e) {
        return {{}, e.message()};
    }
}

// Leaves out the separator when the entry has no name: code "12" with name "Ana" gives "12 - Ana",
// without a name just "12".
QString operatorText(const AuditEntry &entry)
{
    if (entry.NMOPERADOR.isEmpty())
        return entry.CDOPERADOR;
    return entry.CDOPERADOR + QStringLiteral(" - ") + entry.NMOPERADOR;
}

QTableWidget *entryTable(const QList<AuditEntry> &entries, QWidget *parent)
{
    auto *table = new QTableWidget(int(entries.size()), 4, parent);
    table->setObjectName(QStringLiteral("tblAuditoria"));
    table->setHorizontalHeaderLabels({QStringLiteral("Data/Hora"), QStringLiteral("Operação"),
                                      QStringLiteral("Operador"), QStringLiteral("Detalhe")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < entries.size(); ++row) {
        const AuditEntry &entry = entries.at(row);
        // The order must follow the header labels above, and a fifth text would also need a larger
        // column count in the table's constructor.
        const QStringList texts = {entry.DTHRLOG.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                                   entry.CDOPERACAO, operatorText(entry), entry.DSDETALHE};
        for (int column = 0; column < texts.size(); ++column)
            table->setItem(row, column, new QTableWidgetItem(texts.at(column)));
    }
    // Runs after the rows are filled, since the widths come from the cell contents; the last
    // column still stretches over the space left.
    table->resizeColumnsToContents();
    return table;
}

QLabel *label(const QString &text, const QString &name, QWidget *parent)
{
    auto *result = new QLabel(text, parent);
    result->setObjectName(name);
    // Error texts come from outside the dialog, and Qt's automatic detection would render one that
    // looks like markup as rich text.
    result->setTextFormat(Qt::PlainText);
    result->setWordWrap(true);
    result->setAlignment(Qt::AlignCenter);
    return result;
}

QWidget *entriesOrError(QWidget *parent)
{
    const LoadedEntries loaded = loadEntries();
    if (!loaded.error.isEmpty())
        return label(loaded.error, QStringLiteral("lblErro"), parent);
    return entryTable(loaded.entries, parent);
}

// Enter presses the default "Fechar"; Esc rejects, which closes the dialog as well.
QHBoxLayout *closeRow(QDialog &dialog)
{
    auto *close = new QPushButton(QStringLiteral("Fechar"), &dialog);
    close->setObjectName(QStringLiteral("btnFechar"));
    close->setCursor(Qt::PointingHandCursor);
    close->setDefault(true);
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    close->setFocus();
    auto *row = new QHBoxLayout;
    // Equal stretches on both sides keep the button in the middle at its own width.
    row->addStretch();
    row->addWidget(close);
    row->addStretch();
    return row;
}

void buildContent(QDialog &dialog)
{
    auto *frame = new QFrame(&dialog);
    frame->setObjectName(QStringLiteral("frmMenuFiscal"));
    auto *content = new QVBoxLayout(frame);
    content->setContentsMargins(28, 24, 28, 20);
    content->setSpacing(16);
    content->addWidget(label(QStringLiteral("Menu Fiscal"), QStringLiteral("lblTitulo"), frame));
    // The stretch factor of 1 gives the spare height to the table or error label, while the title
    // and button rows keep theirs.
    content->addWidget(entriesOrError(frame), 1);
    content->addLayout(closeRow(dialog));

    auto *outer = new QVBoxLayout(&dialog);
    // The window has no system frame, so the border of the inner frame serves as its edge; margins
    // here would leave a strip outside it.
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
}

} // namespace

void RelFiscaisEntry()
{
    // Asked before the dialog exists, so that it names the window the operator came from. It is
    // null when no window of the application is active, and the dialog then has no parent.
    QWidget *parent = QApplication::activeWindow();
    QDialog dialog(parent, Qt::Dialog | Qt::FramelessWindowHint);
    dialog.setObjectName(QStringLiteral("dlgMenuFiscal"));
    dialog.setWindowTitle(QStringLiteral("Menu Fiscal"));
    dialog.setModal(true);
    dialog.setStyleSheet(dialogStyle());
    buildContent(dialog);
    new DialogKeyGuard(dialog);
    dialog.resize(760, 480);
    // Comes after resize, so that the position is worked out for the 760 by 480 window.
    centreDialog(dialog, parent);
    dialog.exec();
}

} // namespace juntamesa
