// juntamesa-bench-report JSON_DIR RESULTS.md results.png [memory.txt]: turns the benchmark runs
// (Google Benchmark JSON, one file per history size) into the results table, the growth from the
// smallest to the largest history, the targets and the plot; prints the table too.
#include "ReportPlot.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTextStream>
#include <QThread>
#include <cstdio>

namespace {

using namespace juntamesa::bench;

const QStringList Operations
    = {QStringLiteral("screen_open"),     QStringLiteral("getRetornaMesas"),
       QStringLiteral("getAdiantamento"), QStringLiteral("getPosicoesMesas"),
       QStringLiteral("setICriaJuncao"),  QStringLiteral("renumbering"),
       QStringLiteral("confirmation")};
const QStringList Reads = {QStringLiteral("getRetornaMesas"), QStringLiteral("getAdiantamento"),
                           QStringLiteral("getPosicoesMesas")};
const QStringList Engines = {QStringLiteral("sqlite"), QStringLiteral("postgresql")};

// Milliseconds by engine/operation/variant and history size.
using Results = QMap<QString, QMap<int, double>>;

double toMilliseconds(double value, const QString &unit)
{
    if (unit == QStringLiteral("ns"))
        return value / 1e6;
    if (unit == QStringLiteral("us"))
        return value / 1e3;
    if (unit == QStringLiteral("s"))
        return value * 1e3;
    return value;
}

Results readRuns(const QString &folder)
{
    Results results;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject run = QJsonDocument::fromJson(file.readAll()).object();
        const int size = run.value(QStringLiteral("context"))
                             .toObject()
                             .value(QStringLiteral("closed_sales"))
                             .toString()
                             .toInt();
        for (const QJsonValue &entry : run.value(QStringLiteral("benchmarks")).toArray()) {
            const QJsonObject b = entry.toObject();
            if (b.value(QStringLiteral("error_occurred")).toBool())
                continue;
            const QString key = b.value(QStringLiteral("name")).toString().section(u'/', 0, 2);
            results[key][size] = toMilliseconds(b.value(QStringLiteral("real_time")).toDouble(),
                                                b.value(QStringLiteral("time_unit")).toString());
        }
    }
    return results;
}

QString procField(const QString &path, const QString &field)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(field))
            return line.section(u':', 1).trimmed();
    }
    return {};
}

QString number(double value)
{
    if (value <= 0)
        return QStringLiteral("–");
    return QString::number(value, 'f', value < 1 ? 3 : (value < 100 ? 2 : 1));
}

QString ratio(double a, double b)
{
    return a > 0 && b > 0 ? QString::number(a / b, 'f', 2) : QStringLiteral("–");
}

double at(const Results &r, const QString &engine, const QString &op, const QString &variant,
          int size)
{
    return r.value(engine + u'/' + op + u'/' + variant).value(size, 0.0);
}

QList<int> sizesOf(const Results &results)
{
    QSet<int> all;
    for (const auto &bySize : results)
        for (auto it = bySize.cbegin(); it != bySize.cend(); ++it)
            all.insert(it.key());
    QList<int> sizes(all.cbegin(), all.cend());
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

void writeRatioTable(QTextStream &out, const Results &r, const QList<int> &sizes)
{
    out << "| engine | operation | closed sales | floor ms | ours ms | first wording ms | "
           "ours / floor | first wording / ours |\n|---|---|---:|---:|---:|---:|---:|---:|\n";
    for (const QString &engine : Engines)
        for (const QString &op : Operations)
            for (const int size : sizes) {
                const double floor = at(r, engine, op, QStringLiteral("floor"), size);
                const double ours = at(r, engine, op, QStringLiteral("ours"), size);
                const double verbatim = at(r, engine, op, QStringLiteral("verbatim"), size);
                if (ours <= 0)
                    continue;
                out << "| " << engine << " | " << op << " | " << size << " | " << number(floor)
                    << " | " << number(ours) << " | " << number(verbatim) << " | "
                    << ratio(ours, floor) << " | " << ratio(verbatim, ours) << " |\n";
            }
}

void writeGrowthTable(QTextStream &out, const Results &r, int first, int last)
{
    out << "\n## Growth from " << first << " to " << last << " closed sales\n\n"
        << "| engine | operation | floor | ours | first wording |\n|---|---|---:|---:|---:|\n";
    for (const QString &engine : Engines)
        for (const QString &op : Operations) {
            if (at(r, engine, op, QStringLiteral("ours"), last) <= 0)
                continue;
            out << "| " << engine << " | " << op << " |";
            for (const QString &variant :
                 {QStringLiteral("floor"), QStringLiteral("ours"), QStringLiteral("verbatim")})
                out << ' '
                    << ratio(at(r, engine, op, variant, last), at(r, engine, op, variant, first))
                    << " |";
            out << '\n';
        }
}

// Each target against the largest history measured.
void writeTargets(QTextStream &out, const Results &r, int first, int last,
                  const QMap<QString, long> &memory)
{
    out << "\n## Targets at " << last
        << " closed sales\n\n| target | engine | operation | "
           "measured | met |\n|---|---|---|---:|:-:|\n";
    const auto row = [&](const QString &target, const QString &engine, const QString &op,
                         double value, double limit, const QString &unit) {
        if (value <= 0)
            return;
        out << "| " << target << " | " << engine << " | " << op << " | "
            << QString::number(value, 'f', 2) << unit << " | " << (value <= limit ? "yes" : "no")
            << " |\n";
    };
    for (const QString &engine : Engines)
        for (const QString &op : Operations) {
            const double ours = at(r, engine, op, QStringLiteral("ours"), last);
            const double floor = at(r, engine, op, QStringLiteral("floor"), last);
            if (op != QStringLiteral("screen_open") && floor > 0)
                row(Reads.contains(op) ? QStringLiteral("read ≤ 1.3 × floor")
                                       : QStringLiteral("write ≤ 1.5 × floor"),
                    engine, op, ours / floor, Reads.contains(op) ? 1.3 : 1.5, QStringLiteral("×"));
            const double small = at(r, engine, op, QStringLiteral("ours"), first);
            if (small > 0 && last != first)
                row(QStringLiteral("growth ≤ 1.5"), engine, op, ours / small, 1.5,
                    QStringLiteral("×"));
        }
    for (const QString &engine : Engines) {
        const bool sqlite = engine == QStringLiteral("sqlite");
        row(QStringLiteral("list shown"), engine, QStringLiteral("screen_open"),
            at(r, engine, QStringLiteral("screen_open"), QStringLiteral("ours"), last),
            sqlite ? 50 : 150, QStringLiteral(" ms"));
        row(QStringLiteral("confirmation of 8"), engine, QStringLiteral("confirmation"),
            at(r, engine, QStringLiteral("confirmation"), QStringLiteral("ours"), last),
            sqlite ? 100 : 150, QStringLiteral(" ms"));
    }
    if (memory.contains(QStringLiteral("empty")) && memory.contains(QStringLiteral("full")))
        row(QStringLiteral("memory ≤ 10 MB more"), QStringLiteral("sqlite"),
            QStringLiteral("host, screen open"),
            double(memory[QStringLiteral("full")] - memory[QStringLiteral("empty")]) / 1024, 10,
            QStringLiteral(" MB"));
}

QMap<QString, long> readMemory(const QString &path)
{
    QMap<QString, long> memory;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return memory;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n'))
        if (line.contains(u'='))
            memory[line.section(u'=', 0, 0)] = line.section(u'=', 1).toLong();
    return memory;
}

void writeMemory(QTextStream &out, const QMap<QString, long> &memory)
{
    if (memory.isEmpty())
        return;
    out << "\n## Memory\n\nPeak resident memory of `juntamesa-host --screenshot` (offscreen, "
           "SQLite), the screen open on the same 400-table store; *empty* has no closed sales, "
           "*full* the "
           "largest history:\n\n"
        << "| history | peak RSS |\n|---|---:|\n";
    for (auto it = memory.cbegin(); it != memory.cend(); ++it)
        out << "| " << it.key() << " | " << QString::number(double(it.value()) / 1024, 'f', 1)
            << " MB |\n";
}

QMap<QString, QList<PlotSeries>> plotSeries(const Results &r)
{
    QMap<QString, QList<PlotSeries>> series;
    for (auto it = r.cbegin(); it != r.cend(); ++it) {
        const QStringList parts = it.key().split(u'/');
        series[parts[1]].append({parts[0], parts[2], it.value()});
    }
    return series;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 4) {
        std::fputs("uso: juntamesa-bench-report PASTA_JSON RESULTS.md results.png [memoria.txt]\n",
                   stderr);
        return 2;
    }
    const Results results = readRuns(QString::fromLocal8Bit(argv[1]));
    const QList<int> sizes = sizesOf(results);
    if (sizes.isEmpty()) {
        std::fputs("nenhum resultado de benchmark encontrado\n", stderr);
        return 1;
    }
    const QMap<QString, long> memory
        = readMemory(argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString());
    QString text;
    QTextStream out(&text);
    out << "# Benchmarks at restaurant-chain scale\n\n"
        << "Machine: " << QThread::idealThreadCount() << " processors, "
        << procField(QStringLiteral("/proc/cpuinfo"), QStringLiteral("model name")) << ", "
        << procField(QStringLiteral("/proc/meminfo"), QStringLiteral("MemTotal")) << " memory.\n\n"
        << "Closed sales:";
    for (const int size : sizes)
        out << ' ' << size;
    out << ". Times are the mean per call, in milliseconds. *Floor*: the same final SQL straight "
           "through the engine's C API with prepared statements. *Ours*: our layers. *First "
           "wording*: the statements as first worded, on primary keys only.\n\n";
    writeRatioTable(out, results, sizes);
    writeGrowthTable(out, results, sizes.first(), sizes.last());
    writeTargets(out, results, sizes.first(), sizes.last(), memory);
    writeMemory(out, memory);
    out.flush();
    QFile markdown(QString::fromLocal8Bit(argv[2]));
    if (!markdown.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    markdown.write(text.toUtf8());
    std::fputs(text.toUtf8().constData(), stdout);
    drawResultsPlot(QString::fromLocal8Bit(argv[3]), Operations, plotSeries(results));
    return 0;
}
