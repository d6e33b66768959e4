/*
 * Runs the real data-service calls and the real screen for the benchmarks. The data calls turn an
 * error text into an exception and otherwise give a row count or flag. The screen blocks its
 * caller while open, so runScreen queues a poll first; the poll waits for the painted form, runs
 * the caller's step on it and closes it. Both routes go through the global rdmJuntarMesa, which a
 * DataModuleSession sets and a screen run replaces.
 */
#include "OurCalls.h"

#include "ScreenFloor.h"
#include "VerbatimStatements.h"
#include "client/TfrmJuntarMesa.h"
#include "package/JuntaMesa.h"
#include "server/TrdmJuntarMesa.h"
#include "shared/controls/TBlendedBitBtn.h"

#include <QApplication>
#include <QTimer>
#include <functional>
#include <stdexcept>

namespace juntamesa::bench {

namespace {

using Clock = std::chrono::steady_clock;

const QString Filial = QStringLiteral("0001");
const QString Loja = QStringLiteral("01");

// A variant holding neither an error text nor a packet counts as 0 rows, so a write without a
// result set passes as a success.
int rowsOf(const ResultVariant &result)
{
    if (const QString *error = std::get_if<QString>(&result))
        throw std::runtime_error(error->toStdString());
    const DataPacket *packet = std::get_if<DataPacket>(&result);
    return packet ? packet->rowCount() : 0;
}

// Polls on every pass of the screen's event loop until the form is active with its list loaded
// and painted.
struct ScreenWatch
{
    std::function<void(TfrmJuntarMesa &)> onShown;
    PaintWatch paints;
    bool alive = true;
    bool shown = false;
    QString error; // no exception crosses the event loop
};

void poll(const std::shared_ptr<ScreenWatch> &watch)
{
    // The queued timer shares ownership of the watch, so a poll left over after the screen
    // returned ends here instead of acting on a later screen.
    if (!watch->alive)
        return;
    TfrmJuntarMesa *form = frmJuntarMesa;
    if (form && form->isVisible() && QApplication::activeWindow() == form
        && form->cdsMesaVen.Active() && watch->paints.painted(form)) {
        // Set before the callback runs, so that a callback that throws is reported with its own
        // text and not as a screen that never appeared.
        watch->shown = true;
        try {
            watch->onShown(*form);
        } catch (const std::exception &e) {
            watch->error = QString::fromUtf8(e.what());
        }
        // The callback may have closed the screen already, as the click in confirmGroup does, so
        // the global is read again rather than the earlier pointer.
        if (frmJuntarMesa && frmJuntarMesa->isVisible())
            frmJuntarMesa->close();
        return;
    }
    QTimer::singleShot(0, qApp, [watch] { poll(watch); });
}

void runScreen(bool verbatim, std::function<void(TfrmJuntarMesa &)> onShown)
{
    // The entry frees whatever module it finds when the screen closes.
    rdmJuntarMesa = verbatim ? newVerbatimModule() : nullptr;
    auto watch = std::make_shared<ScreenWatch>();
    watch->onShown = std::move(onShown);
    // Queued before the entry is called, because CriaJuntaMesa returns only after the screen has
    // closed.
    QTimer::singleShot(0, qApp, [watch] { poll(watch); });
    CriaJuntaMesa(QString());
    watch->alive = false;
    if (!watch->shown)
        throw std::runtime_error("a tela não chegou a ser mostrada");
    if (!watch->error.isEmpty())
        throw std::runtime_error(watch->error.toStdString());
}

} // namespace

DataModuleSession::DataModuleSession(bool verbatim)
    : m_module(verbatim ? newVerbatimModule() : new TrdmJuntarMesa)
{
    // Connecting comes before installing: if it throws, the global stays untouched and m_module
    // still frees the module.
    m_module->setConnected(true);
    rdmJuntarMesa = m_module.get();
}

DataModuleSession::~DataModuleSession()
{
    // Runs before m_module is destroyed, so the global never points at a freed module.
    rdmJuntarMesa = nullptr;
}

int ourRetornaMesas()
{
    return rowsOf(getRetornaMesas(Filial, Loja));
}

bool ourAdiantamento(const QString &table)
{
    return getAdiantamento(Filial.toLatin1(), Loja.toLatin1(), table.toLatin1());
}

int ourPosicoesMesas(const QString &group)
{
    return rowsOf(getPosicoesMesas(Filial, Loja, group));
}

void ourCriaJuncao(const QString &list)
{
    // The count is dropped; rowsOf is called for the exception it throws on an error text.
    rowsOf(setICriaJuncao(Filial, Loja, list));
}

SeatRenumbering::SeatRenumbering(const QStringList &selection)
    : m_form(std::make_unique<TfrmJuntarMesa>())
{
    m_form->InicializaForm(QString());
    m_selection.setFieldDefs({{QStringLiteral("NRMESA"), FieldType::String, 4}});
    m_selection.CreateDataSet();
    for (const QString &table : selection) {
        m_selection.Insert();
        m_selection.setFieldText(QStringLiteral("NRMESA"), table);
        m_selection.Post();
    }
}

// Defaulted here because the header only declares TfrmJuntarMesa, and unique_ptr needs the
// complete type to delete it.
SeatRenumbering::~SeatRenumbering() = default;

void SeatRenumbering::run(const QString &group)
{
    m_form->AtualizaPosicoes(group, m_selection, GroupingPath::NewGroup);
}

Seconds openScreen(bool verbatim, QSize *size)
{
    const Clock::time_point start = Clock::now();
    Clock::time_point shown;
    runScreen(verbatim, [&](TfrmJuntarMesa &form) {
        shown = Clock::now();
        if (size)
            *size = form.size();
    });
    return shown - start;
}

Seconds confirmGroup(bool verbatim, const QStringList &tables)
{
    Seconds confirmation {};
    runScreen(verbatim, [&](TfrmJuntarMesa &form) {
        for (const QString &table : tables) {
            // Locate makes the table the current record for the click that follows. The exception
            // is caught in poll, which closes the screen, and runScreen throws it again.
            if (!form.cdsMesaVen.Locate(QStringLiteral("NRMESA"), table))
                throw std::runtime_error("mesa ausente da lista: " + table.toStdString());
            form.sbtAdicionar->click();
        }
        const Clock::time_point start = Clock::now();
        form.sbtConfirmar->click();
        confirmation = Clock::now() - start;
    });
    return confirmation;
}

} // namespace juntamesa::bench
