/*
 * Times a plain dialog from opening its database connection to being active and painted, as a
 * measure to hold the real screen against. An event filter on the application records which
 * windows have painted, and a zero timer polls that record inside the dialog's own event loop,
 * notes the time and closes it. The filter must be in place before the dialog shows, or its first
 * paint would go unrecorded.
 */
#include "ScreenFloor.h"

#include "NativeConnection.h"
#include "server/Statements.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace juntamesa::bench {

namespace {

using Clock = std::chrono::steady_clock;

DataPacket availableTables(const QString &connectionString)
{
    const std::unique_ptr<NativeConnection> db = NativeConnection::open(connectionString);
    if (db->isSqlite()) {
        db->exec("PRAGMA busy_timeout = 10000");
        // Without a value this only reads the journal mode and leaves it as it is.
        db->exec("PRAGMA journal_mode");
        db->exec("PRAGMA foreign_keys = ON");
    } else {
        db->exec("SET client_encoding TO 'UTF8'");
    }
    const NativeStatement mesaVen = db->prepare(statements::adqMesaVen);
    return db->read(mesaVen, valuesFor(mesaVen, {{"P_CDFILIAL", "0001"}, {"P_CDLOJA", "01"}}));
}

// The table belongs to the given parent and takes ownership of its items, so nothing here is
// deleted by hand.
QTableWidget *listOf(const DataPacket &packet, QWidget *parent)
{
    auto *table = new QTableWidget(packet.rowCount(), packet.columnCount(), parent);
    QStringList headers;
    for (const FieldDef &field : packet.fields())
        headers.append(field.name);
    table->setHorizontalHeaderLabels(headers);
    for (int r = 0; r < packet.rowCount(); ++r)
        for (int c = 0; c < packet.columnCount(); ++c)
            table->setItem(r, c, new QTableWidgetItem(fieldText(packet.value(r, c))));
    return table;
}

void closeOnceShown(QDialog *dialog, const PaintWatch *watch, Clock::time_point *shown)
{
    if (dialog->isVisible() && QApplication::activeWindow() == dialog && watch->painted(dialog)) {
        *shown = Clock::now();
        dialog->accept();
        return;
    }
    // Copies the pointers, not what they point to: all three refer to locals of openPlainDialog,
    // which stay alive while exec runs.
    QTimer::singleShot(0, dialog, [=] { closeOnceShown(dialog, watch, shown); });
}

} // namespace

PaintWatch::PaintWatch()
{
    qApp->installEventFilter(this);
}

PaintWatch::~PaintWatch()
{
    qApp->removeEventFilter(this);
}

bool PaintWatch::eventFilter(QObject *watched, QEvent *event)
{
    // A child's paint is recorded under its top-level window, so painting one cell area is enough
    // for the dialog to count as painted.
    if (event->type() == QEvent::Paint && watched->isWidgetType())
        m_painted.insert(static_cast<QWidget *>(watched)->window());
    // Lets the event go on to its receiver.
    return false;
}

Seconds openPlainDialog(const QString &connectionString, QSize size)
{
    const PaintWatch watch;
    const Clock::time_point start = Clock::now();
    const DataPacket packet = availableTables(connectionString);
    QDialog dialog;
    dialog.resize(size);
    auto *lists = new QHBoxLayout;
    lists->addWidget(listOf(packet, &dialog));
    lists->addWidget(new QTableWidget(0, 2, &dialog));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new QPushButton(QStringLiteral("Confirmar"), &dialog));
    buttons->addWidget(new QPushButton(QStringLiteral("Sair"), &dialog));
    auto *layout = new QVBoxLayout(&dialog);
    layout->addLayout(lists);
    layout->addLayout(buttons);
    Clock::time_point shown;
    // Queued before exec, which blocks until closeOnceShown accepts the dialog.
    QTimer::singleShot(0, &dialog, [&] { closeOnceShown(&dialog, &watch, &shown); });
    dialog.exec();
    return shown - start;
}

} // namespace juntamesa::bench
