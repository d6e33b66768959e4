// A stress terminal: for a fixed time it opens the real grouping screen again and again, moves
// random available tables as a cashier would, confirms and logs every attempt.
//   stress_terminal --id N --seconds S --log FILE [--seed X] [--only-new]
// The database comes from JUNTAMESA_CONEXAO; the terminal context file lies in a folder of its
// own (branch 0001, store 01).
#include "StressLog.h"
#include "client/TfrmJuntarMesa.h"
#include "client/UnitState.h"
#include "package/JuntaMesa.h"
#include "platform/AdoConnection.h"
#include "platform/DataPacketFile.h"
#include "platform/DatabaseError.h"
#include "shared/controls/TBlendedBitBtn.h"
#include "shared/messages/MessageService.h"
#include "shared/terminal/TerminalContextPath.h"

#include <QApplication>
#include <QDateTime>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>

using namespace juntamesa;
using namespace juntamesa::stress;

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
        else
            throw std::invalid_argument("unknown option " + name.toStdString());
        ++i;
    }
    if (options.log.isEmpty())
        throw std::invalid_argument("--log FILE is required");
    return options;
}

// The cashier: answers "Sim" to the confirmation question and keeps every message shown.
class ScriptedOperator : public MessageService
{
public:
    ScriptedOperator() { setMessageService(this); }
    ~ScriptedOperator() override { setMessageService(nullptr); }
    ScriptedOperator(const ScriptedOperator &) = delete;
    ScriptedOperator &operator=(const ScriptedOperator &) = delete;

    QList<ShownText> take() { return std::exchange(m_shown, {}); }

    bool Mensagem(const QString &texto, const QString &, const QString &, const QString &,
                  TTipoMsg tipo, const QString &, const QString &, int, ClientDataSet *) override
    {
        m_shown.append({int(tipo), texto});
        return tipo == tmPergunta && texto == kPergunta;
    }

private:
    QList<ShownText> m_shown;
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
    DataPacket packet({{QStringLiteral("IDESQUEMA"), FieldType::String, 10},
                       {QStringLiteral("CDOPERADORLOGIN"), FieldType::String, 10},
                       {QStringLiteral("NMOPERADORLOGIN"), FieldType::String, 40},
                       {QStringLiteral("CDFILIAL"), FieldType::String, 4},
                       {QStringLiteral("CDLOJA"), FieldType::String, 10},
                       {QStringLiteral("CDCAIXA"), FieldType::String, 10}});
    packet.appendRow({QStringLiteral("7"), QStringLiteral("0") + caixa,
                      QStringLiteral("Operador do caixa ") + caixa, kFilial, kLoja, caixa});
    writeDataPacketFile(packet, terminalContextPath());
}

void click(QWidget *button)
{
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

// A letter goes where the cashier's keyboard sends it: the focused control of the form.
void typeLetter(TfrmJuntarMesa &form, char letter)
{
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus && form.isAncestorOf(focus) ? focus : &form, letter);
}

// The list the screen sends: each number and "_" in front of the text so far, in its order.
QString selectionList(TfrmJuntarMesa &form)
{
    QString list;
    if (PrimeiraInclusao)
        return list;
    const int column = form.cdsMesaJun.fieldIndex(QStringLiteral("NRMESA"));
    for (int row = 0; row < form.cdsMesaJun.RecordCount(); ++row)
        list.prepend(form.cdsMesaJun.value(row, column).toString() + u'_');
    return list;
}

// Moves wanted tables one by one, each after a few steps down the available list, by the
// button or by its letter; few tables left go all at once.
void pickTables(TfrmJuntarMesa &form, int wanted, QRandomGenerator &random)
{
    const int available = form.cdsMesaVen.RecordCount();
    if (available > 0 && available <= wanted && random.bounded(2) == 0) {
        random.bounded(2) == 0 ? click(form.sbtAdicionarT) : typeLetter(form, 'b');
        return;
    }
    for (int i = 0; i < wanted && !form.cdsMesaVen.IsEmpty(); ++i) {
        const int steps = int(random.bounded(qMin(form.cdsMesaVen.RecordCount(), 6)));
        for (int s = 0; s < steps; ++s)
            click(form.sbtProxOrig);
        random.bounded(2) == 0 ? click(form.sbtAdicionar) : typeLetter(form, 'a');
    }
}

// Opens the screen through the entry and runs the script once the screen is active; a screen
// still open afterwards is closed with its exit button. Returns the error that ended the entry.
QString openScreen(const QString &numero, const std::function<void(TfrmJuntarMesa &)> &script)
{
    struct Poll
    {
        bool alive = true;
        bool ran = false;
        int tries = 0;
    };
    auto poll = std::make_shared<Poll>();
    auto step = std::make_shared<std::function<void()>>();
    *step = [poll, script, weak = std::weak_ptr<std::function<void()>>(step)] {
        if (!poll->alive || poll->ran)
            return;
        TfrmJuntarMesa *form = frmJuntarMesa;
        if (form && form->isVisible() && QApplication::activeWindow() == form) {
            poll->ran = true;
            script(*form);
            if (frmJuntarMesa && frmJuntarMesa->isVisible())
                click(frmJuntarMesa->sbtSair);
            return;
        }
        if (++poll->tries < 3000) {
            if (auto next = weak.lock())
                QTimer::singleShot(10, qApp, [next] { (*next)(); });
        }
    };
    QTimer::singleShot(0, qApp, [step] { (*step)(); });
    QString error;
    try {
        juntamesa::CriaJuntaMesa(numero);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    poll->alive = false;
    return error;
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
        QString lastTable;
        const QString entryError = openScreen(record.group, [&](TfrmJuntarMesa &form) {
            pickTables(form, wanted, m_random);
            QTest::qWait(int(m_random.bounded(200))); // the cashier looks before confirming
            record.tables = selectionList(form);
            if (record.tables.isEmpty() && wanted > 1)
                return;
            lastTable = record.tables.section(u'_', 0, 0);
            confirmed = true;
            m_log.confirming(record);
            click(form.sbtConfirmar);
        });
        record.messages = m_operator.take();
        if (!entryError.isEmpty())
            record.messages.append({int(tmBloqueio), entryError});
        record.outcome = outcomeOf(record.messages, confirmed);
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
    QApplication application(argc, argv);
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
