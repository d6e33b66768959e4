// juntamesa-bench-idle: what an open screen that nobody touches costs while its lists follow the
// database: statements sent and processor time per minute, on a store with a given history.
//   juntamesa-bench-idle [--closed-sales=10000,1000000] [--engines=sqlite,postgresql]
//                        [--pg=CONN] [--workdir=DIR] [--seconds=60]
// Prints a Markdown section with one row per engine and history size.
#include "BenchData.h"
#include "ScriptedOperator.h"
#include "client/LiveListPoller.h"
#include "client/LiveListRules.h"
#include "client/TfrmJuntarMesa.h"
#include "client/UnitState.h"
#include "db/DemoTerminalContext.h"
#include "package/JuntaMesa.h"
#include "server/TrdmJuntarMesa.h"
#include "shared/terminal/TerminalContextPath.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <array>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace juntamesa;

// The defaults stand for options that are not given; the PostgreSQL connection then comes from the
// environment.
struct Options
{
    QList<int> closedSales {10000, 1000000};
    QStringList engines {QStringLiteral("sqlite"), QStringLiteral("postgresql")};
    QString pg = qEnvironmentVariable("JUNTAMESA_TEST_PG");
    QString workdir;
    int seconds = 60;
};

// Arguments that match no prefix are ignored. A given list replaces the default one instead of
// adding to it, and empty items are skipped, so "10000,,500" gives two sizes.
Options parseOptions(int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        // Takes everything after the first '=', so a connection string with its own signs
        // survives: "--pg=host=db dbname=x" gives "host=db dbname=x".
        const QString value = arg.section(u'=', 1);
        if (arg.startsWith(QStringLiteral("--closed-sales="))) {
            options.closedSales.clear();
            for (const QString &size : value.split(u',', Qt::SkipEmptyParts))
                options.closedSales.append(size.toInt());
        } else if (arg.startsWith(QStringLiteral("--engines="))) {
            options.engines = value.split(u',', Qt::SkipEmptyParts);
        } else if (arg.startsWith(QStringLiteral("--pg="))) {
            options.pg = value;
        } else if (arg.startsWith(QStringLiteral("--workdir="))) {
            options.workdir = value;
        } else if (arg.startsWith(QStringLiteral("--seconds="))) {
            // At least 1, also for text that is not a number, because the figures are divided by
            // this length.
            options.seconds = std::max(1, value.toInt());
        }
    }
    // With no connection string PostgreSQL is left out, even when --engines asks for it.
    if (options.pg.isEmpty())
        options.engines.removeAll(QStringLiteral("postgresql"));
    return options;
}

// User and system time of the whole process, all its threads included. The value counts from the
// process's start, so callers take the difference of two readings.
double processCpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms
        = [](const timeval &t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Processor time of another process on this machine (the PostgreSQL backend of the screen).
double otherProcessCpuMs(int pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The fields after the command name, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // The text after the parenthesis starts at the third field of the stat line, the state.
    // Indexes 11 and 12 are therefore fields 14 and 15, user and system time, and 13 entries are
    // needed to reach them.
    if (fields.size() < 13)
        return 0;
    const double ticks = fields.at(11).toDouble() + fields.at(12).toDouble();
    // Clock ticks to milliseconds: at 100 ticks per second, 250 ticks are 2500 ms.
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// The PostgreSQL backend serving the connection; 0 on SQLite.
int backendPid(const QSqlDriver *driver)
{
    // The variant holds a pointer to the connection, and its type name may be spelled with the
    // typedef or with the struct behind it, so both are accepted.
    const QVariant handle = driver->handle();
    if (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0)
        return 0;
    // The pid belongs to the server's host, so it means something to otherProcessCpuMs just when
    // that host is this machine.
    return PQbackendPID(*static_cast<PGconn *const *>(handle.constData()));
}

// Counts the statements the screen's own connection sends, at the engine's client library.
class StatementCounter
{
public:
    // A handle that is not SQLite's is taken to be a PostgreSQL connection. SQLite calls back as
    // statements start, while libpq writes its messages to a temporary file that finish reads.
    explicit StatementCounter(const QSqlDriver *driver)
    {
        const QVariant handle = driver->handle();
        if (qstrcmp(handle.typeName(), "sqlite3*") == 0) {
            m_sqlite = *static_cast<sqlite3 *const *>(handle.constData());
            sqlite3_trace_v2(m_sqlite, SQLITE_TRACE_STMT, &StatementCounter::traced, this);
        } else {
            m_pg = *static_cast<PGconn *const *>(handle.constData());
            m_trace = std::tmpfile();
            PQtrace(m_pg, m_trace);
            // With timestamps each line would begin with the time, and the "F\t" test in finish
            // would match nothing.
            PQsetTraceFlags(m_pg, PQTRACE_SUPPRESS_TIMESTAMPS);
        }
    }
    ~StatementCounter()
    {
        // The connection outlives the counter, so the callback has to go before the object it
        // points to does.
        if (m_sqlite)
            sqlite3_trace_v2(m_sqlite, 0, nullptr, nullptr);
        // On PostgreSQL finish has to have run by now, because it is what detaches the connection
        // from this file.
        if (m_trace)
            std::fclose(m_trace);
    }
    // SQLite holds the address of this object and the trace file has one owner, so a copy would
    // break both.
    StatementCounter(const StatementCounter &) = delete;
    StatementCounter &operator=(const StatementCounter &) = delete;

    // Statements sent so far; the PostgreSQL trace stops here.
    int finish()
    {
        // The SQLite count is already kept up by the callback. On PostgreSQL the file is read
        // through and added to the count, so finish is to be called once.
        if (!m_pg)
            return m_count;
        PQuntrace(m_pg);
        std::rewind(m_trace);
        std::array<char, 4096> line {};
        while (std::fgets(line.data(), int(line.size()), m_trace)) {
            // Lines of the frontend's messages: "F<TAB>length<TAB>Query ..." (or Execute).
            const QByteArray text(line.data());
            // A simple query sends one Query message, a prepared one Bind and Execute among
            // others. Counting Execute alone counts each run once.
            if (text.startsWith("F\t")
                && (text.contains("\tQuery\t") || text.contains("\tExecute\t")))
                ++m_count;
        }
        return m_count;
    }

private:
    static int traced(unsigned, void *self, void *, void *)
    {
        ++static_cast<StatementCounter *>(self)->m_count;
        return 0;
    }

    sqlite3 *m_sqlite = nullptr;
    PGconn *m_pg = nullptr;
    std::FILE *m_trace = nullptr;
    int m_count = 0;
};

// The three rates are scaled to a minute whatever the window was; worstFollowMs is a plain
// duration.
struct IdleCost
{
    double statementsPerMinute = 0;
    double clientMsPerMinute = 0;
    double serverMsPerMinute = 0;
    int availableTables = 0;
    std::chrono::milliseconds interval {};
    qint64 worstFollowMs = 0;
};

// Runs an event loop instead of sleeping, so that the screen's timers and its polling go on during
// the wait.
void wait(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// How long the open screen takes to show what another connection commits: another module frees
// a table and opens it again, a few times, each change made just after the screen showed the last
// one, the worst case of the poll's phase.
qint64 worstFollowMs(TfrmJuntarMesa &form, const QString &connectionString)
{
    AdoConnection other(QStringLiteral("SQLite"));
    other.setConnectionString(connectionString);
    other.setConnected(true);
    // The first table listed is the one switched on and off, so the list needs at least one row.
    const QString table
        = form.cdsMesaVen.value(0, form.cdsMesaVen.fieldIndex(QStringLiteral("NRMESA"))).toString();
    qint64 worst = 0;
    for (int change = 0; change < 6; ++change) {
        const int before = form.cdsMesaVen.RecordCount();
        QSqlQuery update(other.database());
        update.prepare(QStringLiteral("UPDATE MESA SET IDSTMESAAUX = ? WHERE NRMESA = ?"));
        // Each change has to alter the number of rows, since that is how it is noticed. The sixth
        // and last one writes "O", so the table does not end up as "L".
        update.addBindValue(change % 2 == 0 ? QStringLiteral("L") : QStringLiteral("O"));
        update.addBindValue(table);
        if (!update.exec())
            throw std::runtime_error(update.lastError().text().toStdString());
        // Started once the update has returned, so its own running time is not counted.
        QElapsedTimer clock;
        clock.start();
        // Looks about every 2 ms, which bounds the precision. A change that does not show is given
        // up after 30 s and reported as a little over 30000.
        while (form.cdsMesaVen.RecordCount() == before && clock.elapsed() < 30000)
            wait(2);
        worst = std::max(worst, clock.elapsed());
    }
    return worst;
}

// The open screen left alone: a settling wait for its first look, then one window for the
// processor time and one for the statements, whose trace would itself cost processor time.
IdleCost measureOpenScreen(TfrmJuntarMesa &form, const QString &connectionString, int seconds)
{
    // Three seconds, or less when the window itself is shorter.
    wait(std::min(seconds, 3) * 1000);
    IdleCost cost;
    cost.availableTables = form.cdsMesaVen.RecordCount();
    cost.interval = form.livePoller->interval();
    // A window of 15 s is 0.25 minutes, so 50 ms of processor time in it become 200 ms per minute.
    const double minutes = seconds / 60.0;
    const QSqlDriver *driver = rdmJuntarMesa->adcJuntarMesa.database().driver();
    const int backend = backendPid(driver);
    const double client = processCpuMs();
    const double server = otherProcessCpuMs(backend);
    wait(seconds * 1000);
    cost.clientMsPerMinute = (processCpuMs() - client) / minutes;
    cost.serverMsPerMinute = (otherProcessCpuMs(backend) - server) / minutes;
    // Created after the processor readings are taken, so the trace does not weigh on them.
    StatementCounter counter(driver);
    wait(seconds * 1000);
    cost.statementsPerMinute = counter.finish() / minutes;
    // Comes last because it changes the store and its tight waiting loop uses processor time of
    // its own.
    cost.worstFollowMs = worstFollowMs(form, connectionString);
    return cost;
}

IdleCost idleScreen(const QString &connectionString, int seconds)
{
    // Has to be set before CriaJuntaMesa is called for the screen to open on this store.
    qputenv("JUNTAMESA_CONEXAO", connectionString.toUtf8());
    IdleCost cost;
    bool measured = false;
    std::string error; // no exception crosses the event loop
    // Looks again every 10 ms until the screen is visible, active and has its list open, then
    // measures once. It holds references to the locals here, so it must not run after this
    // function has returned.
    std::function<void()> watch = [&] {
        TfrmJuntarMesa *form = frmJuntarMesa;
        if (form && form->isVisible() && QApplication::activeWindow() == form
            && form->cdsMesaVen.Active()) {
            try {
                cost = measureOpenScreen(*form, connectionString, seconds);
                measured = true;
            } catch (const std::exception &e) {
                error = e.what();
            }
            // Reached after a failed measurement as well; otherwise the screen would stay open and
            // CriaJuntaMesa would not give control back.
            form->close();
            return;
        }
        QTimer::singleShot(10, qApp, watch);
    };
    QTimer::singleShot(0, qApp, watch);
    CriaJuntaMesa(QString());
    if (!error.empty())
        throw std::runtime_error(error);
    // Covers a screen that closed, or did not open, before watch found it ready.
    if (!measured)
        throw std::runtime_error("the screen never became active");
    return cost;
}

// Two decimals below 10 and one from there on: 3.14159 gives 3.14 and 42.37 gives 42.4.
QString figure(double value)
{
    return QString::number(value, 'f', value < 10 ? 2 : 1);
}

// One row of the table: the engine on a fresh store of the given history.
QString costRow(const QString &engine, int closedSales, const Options &options)
{
    // Progress goes to stderr, so that stdout carries nothing but the Markdown.
    std::fprintf(stderr, "preparing %s with %d closed sales\n", qPrintable(engine), closedSales);
    const QString store = bench::prepareStore(engine, closedSales, options.workdir, options.pg);
    std::fprintf(stderr, "screen open and idle for %d s\n", options.seconds);
    const IdleCost cost = idleScreen(store, options.seconds);
    // The share of one core divides by the 60000 ms in a minute: 90 ms per minute is 0.150 %. The
    // server part is 0 on SQLite, where the engine runs inside this process.
    const double total = cost.clientMsPerMinute + cost.serverMsPerMinute;
    const QString server
        = engine == QStringLiteral("sqlite") ? QStringLiteral("–") : figure(cost.serverMsPerMinute);
    return QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 | %8 % | %9 |")
        .arg(engine)
        .arg(closedSales)
        .arg(cost.availableTables)
        .arg(cost.interval.count())
        .arg(figure(cost.statementsPerMinute), figure(cost.clientMsPerMinute), server,
             QString::number(total / 60000.0 * 100.0, 'f', 3))
        .arg(cost.worstFollowMs);
}

} // namespace

int main(int argc, char **argv)
{
    // The platform is read when QApplication is constructed, so this has to come before it. A
    // value set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The default interval is the one measured.
    qunsetenv(LiveListPoller::IntervalSetting);
    QApplication app(argc, argv);
    Options options = parseOptions(argc, argv);
    // Lives until main returns and is then deleted with its contents. It holds the terminal
    // context in every run, and the stores too when no --workdir is given.
    QTemporaryDir scratch;
    if (options.workdir.isEmpty())
        options.workdir = scratch.path();
    setTerminalContextDirectory(scratch.path());
    writeDemoTerminalContext(terminalContextPath());
    const bench::ScriptedOperator operatorStandIn;

    QStringList rows;
    try {
        for (const QString &engine : std::as_const(options.engines)) {
            for (const int closedSales : std::as_const(options.closedSales))
                rows.append(costRow(engine, closedSales, options));
        }
    } catch (const std::exception &error) {
        // One failed run ends the whole benchmark: the table is printed after the last row, so
        // rows already measured are not shown.
        std::fprintf(stderr, "juntamesa-bench-idle: %s\n", error.what());
        return 1;
    }
    // The rows contain percent signs, so they are passed as an argument to %s and not made part of
    // the format.
    std::printf(
        "\n## An idle open screen\n\n"
        "The screen open on the demo terminal with nobody touching it, its lists following the "
        "database at the default interval, measured over %d s and given per minute. Statements "
        "are counted at the engine's client library on the screen's own connection (SQLite's "
        "statement trace, libpq's protocol trace); processor time is this process's, plus the "
        "PostgreSQL backend's of that connection. The last column is the worst of six changes "
        "committed by another connection (a table freed, then opened again), each made just "
        "after the screen showed the one before.\n\n"
        "| engine | closed sales | available tables | interval ms | statements / min | client "
        "CPU ms / min | server CPU ms / min | of one core | follows a change within ms |\n"
        "|---|---:|---:|---:|---:|---:|---:|---:|---:|\n%s\n\n",
        options.seconds, qPrintable(rows.join(u'\n')));
    return 0;
}
