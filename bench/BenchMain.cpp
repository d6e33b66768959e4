// juntamesa-bench: the grouping screen's operations on a synthetic store of a given history size,
// each as the engine's floor, as our layers run it and as first worded on primary keys only.
//   juntamesa-bench --closed-sales=N [--engines=sqlite,postgresql] [--workdir=DIR] [--pg=CONN]
//                   [benchmark flags]
//   juntamesa-bench --open-once=ours|floor --closed-sales=N --engines=ENGINE --workdir=DIR
//                   [--pg=CONN] [--size=WxH]
//                   one opening of our screen (or of the plain dialog of the given size) in this
//                   process, on the store an earlier run left in DIR; prints its milliseconds and
//                   the screen's size
#include "BenchData.h"
#include "BenchOperations.h"
#include "OurCalls.h"
#include "ScriptedOperator.h"
#include "db/DemoTerminalContext.h"
#include "platform/DataPacketFile.h"
#include "shared/terminal/TerminalContextPath.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

using namespace juntamesa;

struct Options
{
    int closedSales = 10000;
    QStringList engines {QStringLiteral("sqlite")};
    QString workdir;
    QString pg = qEnvironmentVariable("JUNTAMESA_TEST_PG");
    QString openOnce;
    QSize size;
};

// Past 100,000 closed sales the first wording takes seconds a call (a read scans every till
// movement, a new group rewrites every historical item): only ours and the floor.
constexpr int VerbatimMaxClosedSales = 100000;

Options parseOptions(int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const QString value = arg.section(u'=', 1);
        if (arg.startsWith(QStringLiteral("--closed-sales=")))
            options.closedSales = value.toInt();
        else if (arg.startsWith(QStringLiteral("--engines=")))
            options.engines = value.split(u',', Qt::SkipEmptyParts);
        else if (arg.startsWith(QStringLiteral("--workdir=")))
            options.workdir = value;
        else if (arg.startsWith(QStringLiteral("--pg=")))
            options.pg = value;
        else if (arg.startsWith(QStringLiteral("--open-once=")))
            options.openOnce = value;
        else if (arg.startsWith(QStringLiteral("--size=")))
            options.size = QSize(value.section(u'x', 0, 0).toInt(), value.section(u'x', 1).toInt());
    }
    // Without a server, the PostgreSQL runs are left out.
    if (options.pg.isEmpty())
        options.engines.removeAll(QStringLiteral("postgresql"));
    return options;
}

void writeTerminalContext(const QString &folder)
{
    setTerminalContextDirectory(folder);
    writeDemoTerminalContext(terminalContextPath());
}

// The first opening in this process, the terminal context already written.
int openOnce(const Options &options, const QString &folder)
{
    const QString connection
        = bench::prepareStore(options.engines.value(0), options.closedSales, folder, options.pg);
    qputenv("JUNTAMESA_CONEXAO", connection.toUtf8());
    QSize size = options.size;
    const bench::Seconds time = options.openOnce == QStringLiteral("floor")
        ? bench::openPlainDialog(connection, size)
        : bench::openScreen(false, &size);
    std::printf("%.3f %dx%d\n", time.count() * 1000, size.width(), size.height());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Options options = parseOptions(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir scratch;
    const QString folder = options.workdir.isEmpty() ? scratch.path() : options.workdir;
    writeTerminalContext(scratch.path());
    const bench::ScriptedOperator operatorStandIn;
    if (!options.openOnce.isEmpty())
        return openOnce(options, folder);
    benchmark::AddCustomContext("closed_sales", std::to_string(options.closedSales));
    for (const QString &engine : options.engines) {
        std::fprintf(stderr, "preparing %s with %d closed sales\n", qPrintable(engine),
                     options.closedSales);
        bench::registerOperations(
            bench::prepareDatabases(engine, options.closedSales, folder, options.pg,
                                    options.closedSales <= VerbatimMaxClosedSales));
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return bench::anyOperationFailed() ? 1 : 0;
}
