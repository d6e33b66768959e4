// juntamesa-bench: the grouping screen's operations on a synthetic store of a given history size,
// each as the engine's floor, as our layers run it and as first worded on primary keys only.
//   juntamesa-bench --closed-sales=N [--engines=sqlite,postgresql] [--workdir=DIR] [--pg=CONN]
//                   [benchmark flags]
#include "BenchData.h"
#include "BenchOperations.h"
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
};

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
    benchmark::AddCustomContext("closed_sales", std::to_string(options.closedSales));
    for (const QString &engine : options.engines) {
        std::fprintf(stderr, "preparing %s with %d closed sales\n", qPrintable(engine),
                     options.closedSales);
        bench::registerOperations(
            bench::prepareDatabases(engine, options.closedSales, folder, options.pg));
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return bench::anyOperationFailed() ? 1 : 0;
}
