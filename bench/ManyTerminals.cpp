// juntamesa-bench-terminals: many terminals reading the available tables at once from one
// PostgreSQL server, each a process of its own with its own data module and connection calling
// getRetornaMesas again as soon as it has its answer; then as many floor terminals, each sending
// the same statement straight through libpq. Prints a Markdown table: calls per second of all
// terminals together, and the median and 99th percentile of one call, ours and the floor's.
//   juntamesa-bench-terminals [--pg=CONN] [--closed-sales=N] [--workdir=DIR]
//                             [--terminals=1,2,4,8,16,32,64,128] [--seconds=3]
// The store is the one an earlier run left in DIR, or a new one; the server is
// JUNTAMESA_TEST_PG's unless given. Without a server it says so and exits with 77.
#include "BenchData.h"
#include "FloorCalls.h"
#include "server/Srv_Dul47152.h"
#include "server/TrdmJuntarMesa.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace juntamesa;

namespace {

using Clock = std::chrono::steady_clock;

struct Options
{
    QString pg = qEnvironmentVariable("JUNTAMESA_TEST_PG");
    int closedSales = 10000;
    QString workdir;
    QString connection; // of the store, for the terminals
    QList<int> terminals {1, 2, 4, 8, 16, 32, 64, 128};
    int seconds = 3;
    bool child = false;
    bool floor = false; // a child that reads through libpq alone
};

Options parseOptions(const QStringList &arguments)
{
    Options options;
    for (const QString &arg : arguments.mid(1)) {
        const QString value = arg.section(u'=', 1);
        if (arg.startsWith(QStringLiteral("--connection=")))
            options.connection = value;
        else if (arg.startsWith(QStringLiteral("--pg=")))
            options.pg = value;
        else if (arg.startsWith(QStringLiteral("--closed-sales=")))
            options.closedSales = value.toInt();
        else if (arg.startsWith(QStringLiteral("--workdir=")))
            options.workdir = value;
        else if (arg.startsWith(QStringLiteral("--seconds=")))
            options.seconds = std::max(1, value.toInt());
        else if (arg == QStringLiteral("--child"))
            options.child = true;
        else if (arg == QStringLiteral("--floor"))
            options.floor = true;
        else if (arg.startsWith(QStringLiteral("--terminals="))) {
            options.terminals.clear();
            for (const QString &count : value.split(u',', Qt::SkipEmptyParts))
                options.terminals.append(count.toInt());
        }
    }
    return options;
}

// Says it is ready, waits for the word to start, reads for the given time and prints each
// call's microseconds.
void readForAWhile(const Options &options, const std::function<void()> &read)
{
    std::cout << "ready" << std::endl;
    std::string go;
    std::getline(std::cin, go);
    std::vector<long> micros;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(options.seconds);
    for (Clock::time_point now = Clock::now(); now < end;) {
        read();
        const Clock::time_point done = Clock::now();
        micros.push_back(
            long(std::chrono::duration_cast<std::chrono::microseconds>(done - now).count()));
        now = done;
    }
    for (const long value : micros)
        std::cout << value << '\n';
}

// One terminal, connected before it says it is ready.
int terminal(const Options &options)
{
    if (options.floor) {
        const std::unique_ptr<bench::NativeConnection> db
            = bench::NativeConnection::open(options.connection);
        bench::FloorCalls calls(*db);
        readForAWhile(options, [&] { calls.retornaMesas(); });
        return 0;
    }
    qputenv("JUNTAMESA_CONEXAO", options.connection.toUtf8());
    TrdmJuntarMesa module;
    module.adcJuntarMesa.setConnected(true);
    rdmJuntarMesa = &module;
    readForAWhile(options, [] {
        const ResultVariant result = getRetornaMesas(QStringLiteral("0001"), QStringLiteral("01"));
        if (const QString *error = std::get_if<QString>(&result))
            throw std::runtime_error(error->toStdString());
    });
    rdmJuntarMesa = nullptr;
    return 0;
}

struct Level
{
    double callsPerSecond = 0;
    double p50 = 0;
    double p99 = 0;
};

double percentile(const std::vector<long> &sorted, double fraction)
{
    if (sorted.empty())
        return 0;
    return double(
        sorted[std::min(sorted.size() - 1, std::size_t(fraction * double(sorted.size())))]);
}

// Starts the terminals, lets them all connect, then starts them reading at once.
Level runLevel(const Options &options, int count, bool floor)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    QStringList arguments
        = {QStringLiteral("--child"), QStringLiteral("--connection=") + options.connection,
           QStringLiteral("--seconds=%1").arg(options.seconds)};
    if (floor)
        arguments.append(QStringLiteral("--floor"));
    for (int i = 0; i < count; ++i) {
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        processes.back()->start(QCoreApplication::applicationFilePath(), arguments);
    }
    for (const auto &process : processes) {
        while (!process->canReadLine())
            if (!process->waitForReadyRead(30000))
                throw std::runtime_error("a terminal did not connect");
        process->readLine();
    }
    // Without an event loop a process's input is only sent while waiting on that process.
    for (const auto &process : processes) {
        process->write("go\n");
        process->waitForBytesWritten(1000);
    }
    std::vector<long> micros;
    for (const auto &process : processes) {
        if (!process->waitForFinished(options.seconds * 1000 + 60000) || process->exitCode() != 0)
            throw std::runtime_error("a terminal failed");
        for (const QByteArray &line : process->readAllStandardOutput().split('\n'))
            if (!line.isEmpty())
                micros.push_back(line.toLong());
    }
    std::sort(micros.begin(), micros.end());
    return {double(micros.size()) / options.seconds, percentile(micros, 0.5) / 1000,
            percentile(micros, 0.99) / 1000};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    Options options = parseOptions(application.arguments());
    if (options.child) {
        try {
            return terminal(options);
        } catch (const std::exception &error) {
            std::cerr << error.what() << '\n';
            return 1;
        }
    }
    if (options.pg.isEmpty()) {
        std::fputs("juntamesa-bench-terminals: no PostgreSQL server (--pg=CONN)\n", stderr);
        return 77;
    }
    QTemporaryDir scratch;
    if (options.workdir.isEmpty())
        options.workdir = scratch.path();
    std::printf(
        "| terminals | calls / s | p50 ms | p99 ms | floor calls / s | floor p50 ms | floor "
        "p99 ms |\n|---:|---:|---:|---:|---:|---:|---:|\n");
    try {
        options.connection = bench::prepareStore(QStringLiteral("postgresql"), options.closedSales,
                                                 options.workdir, options.pg);
        for (const int count : options.terminals) {
            std::fprintf(stderr, "terminals: %d reading for %d s\n", count, options.seconds);
            const Level ours = runLevel(options, count, false);
            const Level floor = runLevel(options, count, true);
            std::printf("| %d | %.0f | %.2f | %.2f | %.0f | %.2f | %.2f |\n", count,
                        ours.callsPerSecond, ours.p50, ours.p99, floor.callsPerSecond, floor.p50,
                        floor.p99);
            std::fflush(stdout);
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "juntamesa-bench-terminals: %s\n", error.what());
        return 1;
    }
    std::printf("\nOn a store of %d closed sales; each row %d s of reading.\n", options.closedSales,
                options.seconds);
    return 0;
}
