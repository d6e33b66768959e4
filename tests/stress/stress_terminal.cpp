// A stress terminal: for a fixed time it opens the real grouping screen again and again, moves
// random available tables as a cashier would, confirms and logs every attempt.
//   stress_terminal --id N --seconds S --log FILE [--seed X] [--linger MS] [--linger-every K]
//                   [--only-new]
// One screen in K (default 3) stays open --linger ms (default 2500) before its moves, so that
// live lists refresh under the cashier and a screen stays open through a server outage.
// The database comes from JUNTAMESA_CONEXAO; the terminal context file lies in a folder of its
// own (branch 0001, store 01).
// An exception that escapes the screen's error handler (or the script) ends the terminal at once
// with status 3, naming the receiver and the event it left.
#include "RecordingMessageService.h"
#include "ScreenDriver.h"
#include "StressLog.h"
#include "client/LiveListNotice.h"
#include "client/TableList.h"
#include "client/TfrmJuntarMesa.h"
#include "client/UnitState.h"
#include "platform/AdoConnection.h"
#include "platform/DatabaseError.h"
#include "shared/controls/TBlendedBitBtn.h"
#include "shared/terminal/TerminalContext.h"
#include "shared/terminal/TerminalContextPath.h"

#include <QApplication>
#include <QDateTime>
#include <QPointer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace juntamesa;
using namespace juntamesa::stress;
using namespace juntamesa::testing;

namespace {

const QString kPergunta = QStringLiteral("Confirma o agrupamento das mesas?");
const QString kSucesso = QStringLiteral("Agrupamento realizado com sucesso.");
const QString kFilial = QStringLiteral("0001");
const QString kLoja = QStringLiteral("01");

struct Options
{
    int id = 1;
    int seconds = 20;
    QString log;
    quint32 seed = 1;
    int lingerMs = 2500;
    int lingerEvery = 3;
    bool onlyNew = false;
};

Options parseOptions(const QStringList &arguments)
{
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &name = arguments.at(i);
        const QString value = i + 1 < arguments.size() ? arguments.at(i + 1) : QString();
        if (name == QStringLiteral("--only-new")) {
            options.onlyNew = true;
            continue;
        }
        if (name == QStringLiteral("--id"))
            options.id = value.toInt();
        else if (name == QStringLiteral("--seconds"))
            options.seconds = value.toInt();
        else if (name == QStringLiteral("--log"))
            options.log = value;
        else if (name == QStringLiteral("--seed"))
            options.seed = value.toUInt();
        else if (name == QStringLiteral("--linger"))
            options.lingerMs = value.toInt();
        else if (name == QStringLiteral("--linger-every"))
            options.lingerEvery = qMax(1, value.toInt());
        else
            throw std::invalid_argument("unknown option " + name.toStdString());
        ++i;
    }
    if (options.log.isEmpty())
        throw std::invalid_argument("--log FILE is required");
    return options;
}

// The cashier: answers "Sim" to the confirmation question and keeps every message shown.
class ScriptedOperator
{
public:
    ScriptedOperator()
    {
        m_messages.answerBy([](const QString &texto) { return texto == kPergunta; });
    }

    QList<ShownText> take()
    {
        QList<ShownText> shown;
        for (const RecordedMessage &message : m_messages.takeMessages())
            shown.append({int(message.tipo), message.texto});
        return shown;
    }

private:
    RecordingMessageService m_messages;
};

// The terminal's own look at the database, apart from the screen: the groups to add to and the
// group a table joined. A failure (the server is down) gives nothing and reconnects next time.
class DatabaseProbe
{
public:
    QStringList groups()
    {
        return column(QStringLiteral("SELECT NRJUNMESA FROM JUNCAOMESA WHERE CDFILIAL = ? AND "
                                     "CDLOJA = ? ORDER BY NRJUNMESA"),
                      {kFilial, kLoja});
    }

    QString groupOf(const QString &table)
    {
        const QStringList found
            = column(QStringLiteral("SELECT NRJUNMESA FROM MESAJUNCAO WHERE CDFILIAL = ? AND "
                                    "CDLOJA = ? AND NRMESA = ?"),
                     {kFilial, kLoja, table});
        return found.isEmpty() ? QString() : found.first();
    }

private:
    QStringList column(const QString &sql, const QVariantList &values)
    {
        QStringList result;
        try {
            m_connection.setConnectionString(qEnvironmentVariable("JUNTAMESA_CONEXAO"));
            m_connection.setConnected(true);
            QSqlQuery query(m_connection.database());
            query.prepare(sql);
            for (int i = 0; i < values.size(); ++i)
                query.bindValue(i, values.at(i));
            if (!query.exec())
                throw DatabaseError(QStringLiteral("probe failed"));
            while (query.next())
                result.append(query.value(0).toString());
        } catch (const DatabaseError &) {
            m_connection.setConnected(false);
        }
        return result;
    }

    AdoConnection m_connection {QStringLiteral("SQLite")};
};

void writeContext(int id)
{
    const QString caixa = QStringLiteral("%1").arg(id, 3, 10, QLatin1Char('0'));
    writeTerminalContext({QStringLiteral("7"), QStringLiteral("0") + caixa,
                          QStringLiteral("Operador do caixa ") + caixa, kFilial, kLoja, caixa},
                         terminalContextPath());
}

// The list the screen sends for the selection as it stands.
QString selectionList(TfrmJuntarMesa &form)
{
    return PrimeiraInclusao ? QString() : tableList(tablesOf(form.cdsMesaJun));
}

// The cashier looks at the screen for a while; its timers run meanwhile (lists refresh and
// may change under the cashier). False once the screen has gone.
bool look(const QPointer<TfrmJuntarMesa> &form, int ms)
{
    QTest::qWait(ms);
    return form && form->isVisible();
}

// After a first look, moves wanted tables one by one, each a few steps down the available list
// as it is then (half the time from a point further down), by the button or by its letter,
// with a short look between moves; few tables left go all at once.
bool pickTables(const QPointer<TfrmJuntarMesa> &form, int wanted, int firstLookMs,
                const std::function<int()> &pause, QRandomGenerator &random)
{
    if (!look(form, firstLookMs))
        return false;
    const int available = form->cdsMesaVen.RecordCount();
    if (available > 0 && available <= wanted && random.bounded(2) == 0) {
        random.bounded(2) == 0 ? click(form->sbtAdicionarT) : typeIntoForm(*form, 'b');
        return look(form, pause());
    }
    const int scroll = available > 1 && random.bounded(2) == 0
        ? int(random.bounded(qMin(available - 1, 40)))
        : 0;
    for (int s = 0; s < scroll; ++s)
        click(form->sbtProxOrig);
    for (int i = 0; i < wanted; ++i) {
        if (i > 0 && !look(form, pause()))
            return false;
        if (form->cdsMesaVen.IsEmpty())
            break;
        const int steps = int(random.bounded(qMin(form->cdsMesaVen.RecordCount(), 6)));
        for (int s = 0; s < steps; ++s)
            click(form->sbtProxOrig);
        random.bounded(2) == 0 ? click(form->sbtAdicionar) : typeIntoForm(*form, 'a');
    }
    return look(form, pause());
}

// Opens the screen through the entry and runs the script once the screen is active; a screen
// still open afterwards is closed with its exit button. Returns the error that ended the entry.
QString openScreen(const QString &numero, const std::function<void(TfrmJuntarMesa &)> &script)
{
    return driveScreen(
               numero, script, [](TfrmJuntarMesa &form) { click(form.sbtSair); }, 3000)
        .error;
}

QString outcomeOf(const QList<ShownText> &shown, bool confirmed)
{
    bool refused = false;
    bool failed = false;
    for (const ShownText &m : shown) {
        if (m.texto.startsWith(kSucesso))
            return QStringLiteral("success");
        if (m.texto.startsWith(QStringLiteral("Operação bloqueada"))
            || m.texto.contains(QStringLiteral("Conta")))
            refused = true;
        else if (m.tipo == tmBloqueio)
            failed = true;
    }
    if (failed)
        return QStringLiteral("error");
    if (refused)
        return QStringLiteral("refusal");
    return confirmed ? QStringLiteral("error") : QStringLiteral("noop");
}

class Terminal
{
public:
    explicit Terminal(const Options &options)
        : m_options(options), m_log(options.log), m_random(options.seed)
    {
    }

    void run()
    {
        const qint64 deadline
            = QDateTime::currentMSecsSinceEpoch() + qint64(m_options.seconds) * 1000;
        for (int n = 1; QDateTime::currentMSecsSinceEpoch() < deadline; ++n) {
            // The cashier takes a moment between screens, and reads an error before retrying.
            const bool failed = attempt(n) == QStringLiteral("error");
            QThread::msleep(failed ? 200 : 50 + m_random.bounded(150));
        }
        // One more opening at the end, as the next cashier's: it writes what the terminal still
        // holds for the database (the audit outbox).
        openScreen({}, [](TfrmJuntarMesa &) {});
        m_operator.take();
    }

private:
    QString attempt(int n)
    {
        AttemptRecord record;
        record.terminal = m_options.id;
        record.attempt = n;
        record.startedMs = QDateTime::currentMSecsSinceEpoch();
        const QStringList groups = m_options.onlyNew ? QStringList() : m_probe.groups();
        const bool add = !groups.isEmpty() && m_random.bounded(4) == 0;
        record.kind = add ? QStringLiteral("add") : QStringLiteral("new");
        record.group = add ? groups.at(int(m_random.bounded(int(groups.size())))) : QString();
        // Now and then a new grouping of one table, which the screen must refuse.
        const int wanted = add                                ? 1 + int(m_random.bounded(2))
            : !m_options.onlyNew && m_random.bounded(12) == 0 ? 1
                                                              : 2 + int(m_random.bounded(3));
        bool confirmed = false;
        QString refusedOnOpening;
        QString lastTable;
        // Most screens are quick; a lingering one stays open its linger time before the moves.
        const bool linger = m_random.bounded(m_options.lingerEvery) == 0;
        const auto pause = [&] {
            const int ms = int(m_random.bounded(200));
            record.pausedMs += ms;
            return ms;
        };
        const int firstLookMs = linger ? m_options.lingerMs : pause();
        record.pausedMs += linger ? firstLookMs : 0;
        const QString entryError = openScreen(record.group, [&](TfrmJuntarMesa &opened) {
            record.openedMs = QDateTime::currentMSecsSinceEpoch();
            const QPointer<TfrmJuntarMesa> form(&opened);
            if (!pickTables(form, wanted, firstLookMs, pause, m_random))
                return;
            record.tables = selectionList(*form);
            if (record.tables.isEmpty() && wanted > 1)
                return;
            lastTable = record.tables.section(u'_', 0, 0);
            // The add screen said as it opened why nothing can be added (another terminal undid
            // the group meanwhile), with its confirm button off.
            if (!form->sbtConfirmar->isEnabled()) {
                refusedOnOpening = form->lblListNotice->text();
                return;
            }
            confirmed = true;
            record.confirmedMs = QDateTime::currentMSecsSinceEpoch();
            m_log.confirming(record);
            click(form->sbtConfirmar);
        });
        record.messages = m_operator.take();
        if (!entryError.isEmpty())
            record.messages.append({int(tmBloqueio), entryError});
        if (!refusedOnOpening.isEmpty())
            record.messages.append({int(tmInformacao), refusedOnOpening});
        record.outcome = refusedOnOpening.isEmpty() ? outcomeOf(record.messages, confirmed)
                                                    : QStringLiteral("refusal");
        if (!add && record.outcome == QStringLiteral("success"))
            record.group = NrJunMesaAtual.isEmpty() ? m_probe.groupOf(lastTable) : NrJunMesaAtual;
        record.durationMs = QDateTime::currentMSecsSinceEpoch() - record.startedMs;
        m_log.result(record);
        return record.outcome;
    }

    Options m_options;
    AttemptLog m_log;
    QRandomGenerator m_random;
    ScriptedOperator m_operator;
    DatabaseProbe m_probe;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    GuardedApplication application(argc, argv, [](const QString &report) {
        std::fprintf(stderr, "stress_terminal: %s\n", qPrintable(report));
        std::fflush(stderr);
        std::_Exit(3);
    });
    try {
        const Options options = parseOptions(QCoreApplication::arguments());
        QTemporaryDir folder;
        setTerminalContextDirectory(folder.path());
        writeContext(options.id);
        Terminal(options).run();
        setTerminalContextDirectory({});
    } catch (const std::exception &e) {
        std::fprintf(stderr, "stress_terminal: %s\n", e.what());
        return 2;
    }
    return 0;
}
