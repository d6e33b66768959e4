// juntamesa-bench-report JSON_DIR RESULTS.md results.png [--memory=FILE] [--first-open=FILE]
//                        [--terminals=FILE] [--party=FILE] [--idle=FILE] [--load=FILE]
// Turns the benchmark runs (Google Benchmark JSON, one file per engine and history size, each
// benchmark repeated with ours and the floor interleaved) into the results: medians and spreads,
// the growth from the smallest to the largest history, the first openings, the many terminals,
// the 40-table party, each target against its figure, and the plot; prints the text too.
#include "ReportPlot.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <QThread>
#include <cstdio>

namespace {

using namespace juntamesa::bench;

// Gives the order of the rows in the tables and is handed to the plot. The names must equal those
// the benchmarks are registered under: results under another name are read but get no row.
const QStringList Operations
    = {QStringLiteral("screen_open"),     QStringLiteral("getRetornaMesas"),
       QStringLiteral("getAdiantamento"), QStringLiteral("getPosicoesMesas"),
       QStringLiteral("setICriaJuncao"),  QStringLiteral("renumbering"),
       QStringLiteral("confirmation"),    QStringLiteral("confirmation_40")};
// Reads and Writes split Operations for the targets. screen_open is in neither, having a limit of
// its own.
const QStringList Reads = {QStringLiteral("getRetornaMesas"), QStringLiteral("getAdiantamento"),
                           QStringLiteral("getPosicoesMesas")};
const QStringList Writes = {QStringLiteral("setICriaJuncao"), QStringLiteral("renumbering"),
                            QStringLiteral("confirmation"), QStringLiteral("confirmation_40")};
const QStringList Engines = {QStringLiteral("sqlite"), QStringLiteral("postgresql")};

// The repetitions' milliseconds of one benchmark, sorted.
struct Sample
{
    // Must be sorted before median, low or high is asked for; the readers append in file order and
    // sort once at the end.
    QList<double> ms;
    // With 1, 2, 4 and 9 the two middle values give 3; with 1, 2 and 9 the middle one gives 2. No
    // repetitions give 0, which the tables show as a dash and the targets as not measured.
    double median() const
    {
        if (ms.isEmpty())
            return 0;
        const qsizetype n = ms.size();
        return n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
    }
    double low() const { return ms.isEmpty() ? 0 : ms.first(); }
    double high() const { return ms.isEmpty() ? 0 : ms.last(); }
};

// By engine/operation/variant and history size.
using Results = QMap<QString, QMap<int, Sample>>;

// 2,500,000 ns give 2.5. A value in ms, or in a unit not known here, passes unchanged.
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

// The coefficient of variation of a counter that never varies is written as NaN, which JSON
// does not know.
QJsonObject readJson(const QString &path)
{
    QFile file(path);
    // An empty object has no benchmarks, so a file that cannot be opened adds nothing to the
    // results.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Only what follows a colon is replaced, a minus sign with it: ": -nan" becomes ": null". Left
    // in, it would make the parser reject the whole file, and every benchmark in it would be lost.
    static const QRegularExpression notNumber(QStringLiteral(R"(:\s*-?(NaN|nan|inf|Infinity))"));
    QString text = QString::fromUtf8(file.readAll());
    text.replace(notNumber, QStringLiteral(": null"));
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Files of the same history size add to the same samples, so repetitions may be spread over
// several runs.
Results readRuns(const QString &folder)
{
    Results results;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        const QJsonObject run = readJson(dir.filePath(name));
        // The benchmark program adds closed_sales as custom context, which is written as a string,
        // hence the conversion from text. A file without it counts as size 0.
        const int size = run.value(QStringLiteral("context"))
                             .toObject()
                             .value(QStringLiteral("closed_sales"))
                             .toString()
                             .toInt();
        for (const QJsonValue &entry : run.value(QStringLiteral("benchmarks")).toArray()) {
            const QJsonObject b = entry.toObject();
            // Besides the repetitions the file holds aggregate entries, such as their mean and
            // deviation. Those would count as further repetitions, so only plain iterations are
            // taken, and the medians are worked out here.
            if (b.value(QStringLiteral("error_occurred")).toBool()
                || b.value(QStringLiteral("run_type")).toString() != QStringLiteral("iteration"))
                continue;
            // Google Benchmark adds parts of its own to the name:
            // "sqlite/renumbering/ours/manual_time" becomes "sqlite/renumbering/ours", the form in
            // which at() looks it up.
            const QString key = b.value(QStringLiteral("name")).toString().section(u'/', 0, 2);
            // For benchmarks timed by hand, real_time holds the mean of the times they set,
            // without the resets between iterations.
            results[key][size].ms.append(
                toMilliseconds(b.value(QStringLiteral("real_time")).toDouble(),
                               b.value(QStringLiteral("time_unit")).toString()));
        }
    }
    for (auto &bySize : results)
        for (Sample &sample : bySize)
            std::sort(sample.ms.begin(), sample.ms.end());
    return results;
}

// An option that was not given arrives as an empty path. It reads as empty text, like a file that
// cannot be opened, and the section that depends on it is then left out.
QString readText(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Takes the first line that starts with field and what follows its first colon. /proc/cpuinfo
// repeats its fields for each processor, so the first processor speaks for all.
QString procField(const QString &path, const QString &field)
{
    for (const QString &line : readText(path).split(u'\n')) {
        if (line.startsWith(field))
            return line.section(u':', 1).trimmed();
    }
    return {};
}

// Keeps about three significant digits: 0.1234 gives 0.123, 12.346 gives 12.35 and 123.46 gives
// 123.5. Zero means no measurement and becomes a dash.
QString number(double value)
{
    if (value <= 0)
        return QStringLiteral("–");
    return QString::number(value, 'f', value < 1 ? 3 : (value < 100 ? 2 : 1));
}

// A side that was not measured is 0, so the check both avoids a division by zero and shows the gap
// as a dash.
QString ratio(double a, double b)
{
    return a > 0 && b > 0 ? QString::number(a / b, 'f', 2) : QStringLiteral("–");
}

// "1.23 (1.10–1.40)": the median and the range of the repetitions.
QString spread(const Sample &s)
{
    if (s.ms.isEmpty())
        return QStringLiteral("–");
    return number(s.median()) + QStringLiteral(" (") + number(s.low()) + u'–' + number(s.high())
        + u')';
}

// value() adds nothing to the map: a combination that was not run gives an empty sample, so the
// tables can ask for every engine, operation and variant.
Sample at(const Results &r, const QString &engine, const QString &op, const QString &variant,
          int size)
{
    return r.value(engine + u'/' + op + u'/' + variant).value(size);
}

// In ascending order, since the growth table and the targets take first() as the smallest history
// and last() as the largest. A size counts even if only one benchmark has it.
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
                const Sample floor = at(r, engine, op, QStringLiteral("floor"), size);
                const Sample ours = at(r, engine, op, QStringLiteral("ours"), size);
                const Sample verbatim = at(r, engine, op, QStringLiteral("verbatim"), size);
                // Ours decides whether there is a row. A floor or first wording that was not run
                // leaves dashes in it, as the first wording does at the large sizes.
                if (ours.ms.isEmpty())
                    continue;
                out << "| " << engine << " | " << op << " | " << size << " | " << spread(floor)
                    << " | " << spread(ours) << " | " << spread(verbatim) << " | "
                    << ratio(ours.median(), floor.median()) << " | "
                    << ratio(verbatim.median(), ours.median()) << " |\n";
            }
}

// A median of 1.2 ms at first and 1.5 ms at last gives 1.25. The floor stands beside ours so that
// growth in the engine itself can be told from growth in our layers.
void writeGrowthTable(QTextStream &out, const Results &r, int first, int last)
{
    out << "\n## Growth from " << first << " to " << last << " closed sales\n\n"
        << "Median at " << last << " over median at " << first << ".\n\n"
        << "| engine | operation | floor | ours | first wording |\n|---|---|---:|---:|---:|\n";
    for (const QString &engine : Engines)
        for (const QString &op : Operations) {
            // Without ours at the largest size the row would have nothing to compare. A variant
            // missing at either size shows a dash.
            if (at(r, engine, op, QStringLiteral("ours"), last).ms.isEmpty())
                continue;
            out << "| " << engine << " | " << op << " |";
            for (const QString &variant :
                 {QStringLiteral("floor"), QStringLiteral("ours"), QStringLiteral("verbatim")})
                out << ' '
                    << ratio(at(r, engine, op, variant, last).median(),
                             at(r, engine, op, variant, first).median())
                    << " |";
            out << '\n';
        }
}

// "engine kind ms" lines of the first openings, one per fresh process.
using FirstOpenings = QMap<QString, Sample>;

// The line "sqlite ours-warm 18.4" adds 18.4 to the sample "sqlite/ours-warm". Further words are
// ignored, and lines of fewer than three words are passed over.
FirstOpenings readFirstOpenings(const QString &path)
{
    FirstOpenings openings;
    for (const QString &line : readText(path).split(u'\n')) {
        const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
        if (parts.size() >= 3)
            openings[parts[0] + u'/' + parts[1]].ms.append(parts[2].toDouble());
    }
    for (Sample &sample : openings)
        std::sort(sample.ms.begin(), sample.ms.end());
    return openings;
}

void writeFirstOpenings(QTextStream &out, const FirstOpenings &openings, const Results &r, int last)
{
    if (openings.isEmpty())
        return;
    out << "\n## The first opening in a process\n\n"
           "Each a fresh process opening the screen once on the "
        << last
        << "-sale store, timed like `screen_open` (from the entry's call until the list is "
           "active and painted); median (range) of the processes. *Warm*: the file cache as "
           "the previous process left it. *Cold*: before each process, `posix_fadvise(..., "
           "POSIX_FADV_DONTNEED)` on the SQLite database files, the program, the libraries it "
           "loads and Qt's plugins (pages other running processes hold mapped stay cached; the "
           "page cache of the whole machine is not dropped, for the other work on it). "
           "PostgreSQL's own buffers stay warm. The warm mean of `screen_open` beside.\n\n"
           "| engine | variant | warm, first in process ms | cold cache, first in process ms | "
           "warm, later openings ms |\n|---|---|---:|---:|---:|\n";
    for (const QString &engine : Engines)
        for (const QString &variant : {QStringLiteral("ours"), QStringLiteral("floor")}) {
            // The warm sample decides whether there is a row; a missing cold one only leaves a
            // dash.
            const Sample warm = openings.value(engine + u'/' + variant + QStringLiteral("-warm"));
            if (warm.ms.isEmpty())
                continue;
            out << "| " << engine << " | "
                << (variant == QStringLiteral("ours") ? "ours" : "plain Qt dialog") << " | "
                << spread(warm) << " | "
                << spread(openings.value(engine + u'/' + variant + QStringLiteral("-cold")))
                << " | " << spread(at(r, engine, QStringLiteral("screen_open"), variant, last))
                << " |\n";
        }
}

// The last row of the many-terminals table: its terminal count, our p99 and the floor's.
struct TerminalRow
{
    int terminals = 0;
    double p99 = 0;
    double floorP99 = 0;
};

TerminalRow lastTerminalRow(const QString &table)
{
    TerminalRow last;
    // Matches rows of seven numbers and captures the first, fourth and seventh: "| 128 | 9000 |
    // 5.1 | 14.2 | 9500 | 4.8 | 12.9 |" gives 128, 14.2 and 12.9. Headings and separator lines do
    // not start with a number and so do not match. A change of the columns in that table has to be
    // followed here.
    static const QRegularExpression row(QStringLiteral(
        R"(^\|\s*(\d+)\s*\|\s*[\d.]+\s*\|\s*[\d.]+\s*\|\s*([\d.]+)\s*\|\s*[\d.]+\s*\|\s*[\d.]+\s*\|\s*([\d.]+)\s*\|)"));
    // Each match replaces the one before, so the last row wins. Without a match all fields stay 0,
    // which the target shows as not measured.
    for (const QString &line : table.split(u'\n')) {
        const QRegularExpressionMatch match = row.match(line);
        if (match.hasMatch())
            last = {match.captured(1).toInt(), match.captured(2).toDouble(),
                    match.captured(3).toDouble()};
    }
    return last;
}

// Everything the report is made of. Only results and sizes are required, and main goes no further
// when sizes is empty; each of the others is empty when its option was not given.
struct Inputs
{
    Results results;
    QList<int> sizes;
    QMap<QString, long> memory;
    FirstOpenings firstOpenings;
    QString terminals;
    QString party;
    QString idle;
    QString load;
};

// Writes the heading when constructed, so the rows have to follow at once: other text written to
// the stream in between would break the Markdown table. It keeps a reference to the stream, which
// must outlive it.
class TargetTable
{
public:
    TargetTable(QTextStream &out) : m_out(out)
    {
        m_out << "| target | engine | figure | measured | |\n|---|---|---|---:|:-:|\n";
    }
    void row(const QString &target, const QString &engine, const QString &figure, double value,
             double limit, const QString &unit)
    {
        // A missing measurement arrives as 0 and lies below every limit. Without this check it
        // would be reported as met.
        if (value <= 0) {
            m_out << "| " << target << " | " << engine << " | " << figure
                  << " | not measured | – |\n";
            return;
        }
        // The figure is shown rounded, but the full value is compared: 1.304 against 1.3 shows as
        // 1.30 and is still missed. A value equal to the limit is met.
        m_out << "| " << target << " | " << engine << " | " << figure << " | "
              << QString::number(value, 'f', 2) << unit << " | "
              << (value <= limit ? "met" : "**missed**") << " |\n";
    }

private:
    QTextStream &m_out;
};

// Gives 0 when either side is missing, which TargetTable shows as not measured. Unlike ratio() it
// returns a number, to be compared with a limit.
double medianRatio(const Results &r, const QString &engine, const QString &op, int size)
{
    const double floor = at(r, engine, op, QStringLiteral("floor"), size).median();
    return floor > 0 ? at(r, engine, op, QStringLiteral("ours"), size).median() / floor : 0;
}

void writeTargets(QTextStream &out, const Inputs &in)
{
    const Results &r = in.results;
    // Both calls need at least one size, which main makes sure of.
    const int first = in.sizes.first();
    const int last = in.sizes.last();
    out << "\n## Targets\n\nEach against its floor in the same run, at " << last
        << " closed sales, on medians.\n\n";
    TargetTable table(out);
    const auto ms = QStringLiteral(" ms");
    const auto times = QStringLiteral("×");
    for (const QString &engine : Engines)
        for (const QString &op : Reads)
            table.row(QStringLiteral("“Each read ≤ 1.3× of a floor that builds the same result”"),
                      engine, op + QStringLiteral(" ours / floor"),
                      medianRatio(r, engine, op, last), 1.3, times);
    for (const QString &engine : Engines)
        for (const QString &op : Writes)
            table.row(QStringLiteral("“each write ≤ 1.3× on a durable server”"), engine,
                      op + QStringLiteral(" ours / floor"), medianRatio(r, engine, op, last), 1.3,
                      times);
    for (const QString &engine : Engines) {
        const bool sqlite = engine == QStringLiteral("sqlite");
        // These limits are in milliseconds, not ratios to a floor, so the outcome depends on the
        // machine the benchmarks ran on.
        table.row(
            QStringLiteral("“the confirmation of 8 tables ≤ 50 ms on SQLite and ≤ 60 ms on "
                           "durable PostgreSQL”"),
            engine, QStringLiteral("confirmation ours"),
            at(r, engine, QStringLiteral("confirmation"), QStringLiteral("ours"), last).median(),
            sqlite ? 50 : 60, ms);
        table.row(
            QStringLiteral("“of 40 tables ≤ 30 ms and ≤ 80 ms”"), engine,
            QStringLiteral("confirmation_40 ours"),
            at(r, engine, QStringLiteral("confirmation_40"), QStringLiteral("ours"), last).median(),
            sqlite ? 30 : 80, ms);
        table.row(QStringLiteral("“the screen's list ≤ 2× the plain-Qt floor warm”"), engine,
                  QStringLiteral("screen_open ours / plain dialog"),
                  medianRatio(r, engine, QStringLiteral("screen_open"), last), 2, times);
        table.row(QStringLiteral("“≤ 20 ms at the first opening in a warm process”"), engine,
                  QStringLiteral("first opening, warm cache"),
                  in.firstOpenings.value(engine + QStringLiteral("/ours-warm")).median(), 20, ms);
    }
    for (const QString &engine : Engines)
        for (const QString &op : Operations) {
            const double small = at(r, engine, op, QStringLiteral("ours"), first).median();
            const double large = at(r, engine, op, QStringLiteral("ours"), last).median();
            // With a single size the ratio would be 1 and look like a target met. An operation
            // missing at either end gets no row here, whereas the targets above show it as not
            // measured.
            if (small > 0 && large > 0 && last != first)
                table.row(QStringLiteral("“growth from 10,000 to 10,000,000 closed sales ≤ "
                                         "1.2×” (here %1 to %2)")
                              .arg(first)
                              .arg(last),
                          engine, op + QStringLiteral(" ours"), large / small, 1.2, times);
        }
    // Both peaks are needed for the ratio, in which their unit cancels out: 104448 over 102400
    // gives 1.02, within 1.05.
    if (in.memory.contains(QStringLiteral("empty")) && in.memory.contains(QStringLiteral("full")))
        table.row(QStringLiteral("“resident memory flat” (full ≤ 1.05 × empty)"),
                  QStringLiteral("sqlite"), QStringLiteral("host peak RSS, full / empty"),
                  double(in.memory[QStringLiteral("full")])
                      / double(in.memory[QStringLiteral("empty")]),
                  1.05, times);
    const TerminalRow terminals = lastTerminalRow(in.terminals);
    // The target is set for 128 terminals, so the p99 counts only when the table's last row has
    // that number. With 64 as the last row, 0 is passed and the target shows as not measured.
    table.row(QStringLiteral("“128 reading terminals with p99 ≤ 20 ms on one machine”"),
              QStringLiteral("postgresql"),
              QStringLiteral("p99 of getRetornaMesas, %1 terminals (the floor's %2 ms)")
                  .arg(terminals.terminals)
                  .arg(terminals.floorP99, 0, 'f', 2),
              terminals.terminals == 128 ? terminals.p99 : 0, 20, ms);
}

// A line "full=104448" is in kilobytes, as writeMemory divides by 1024 for MB. Lines without an
// equals sign are skipped, and a name given twice keeps its last value.
QMap<QString, long> readMemory(const QString &path)
{
    QMap<QString, long> memory;
    for (const QString &line : readText(path).split(u'\n'))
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
           "*full* the largest history:\n\n"
        << "| history | peak RSS |\n|---|---:|\n";
    // The map is ordered by key, so empty comes before full whatever their order in the file.
    for (auto it = memory.cbegin(); it != memory.cend(); ++it)
        out << "| " << it.key() << " | " << QString::number(double(it.value()) / 1024, 'f', 1)
            << " MB |\n";
}

// The tables arrive as finished Markdown and go in unchanged under a heading and an explanation.
// The terminals' text is used twice: here as it is, and in the targets through its last row.
void writeSections(QTextStream &out, const Inputs &in)
{
    if (!in.party.isEmpty())
        out << "\n## Seat renumbering of a 40-table party\n\n"
               "`juntamesa-bench-party`: 40 occupied tables in one group (the lead seating 4, 39 "
               "tables with items on seats 01 to 25: 975 seat changes), their renumbering written "
               "in the two ways, the seats restored between rounds; median of the rounds, on "
               "SQLite and on the durable PostgreSQL server.\n\n"
            << in.party;
    if (!in.terminals.isEmpty())
        out << "\n## Many terminals reading at once\n\n"
               "`juntamesa-bench-terminals` on the durable PostgreSQL server: each terminal a "
               "process of its own with its own data module and "
               "connection, calling getRetornaMesas again as soon as it has its answer (no pause "
               "between calls: the worst case), all started together; calls per second of all "
               "terminals, and the median and 99th percentile of one call. Then as many floor "
               "terminals, each sending the same statement straight through libpq and reading "
               "its rows into the same kind of packet. Every terminal and its server process "
               "share this one machine.\n\n"
            << in.terminals;
}

// Regroups the results by operation, as each operation is plotted with one line per engine and
// variant: "sqlite/confirmation/ours" becomes the line of sqlite and ours under confirmation.
QMap<QString, QList<PlotSeries>> plotSeries(const Results &r)
{
    QMap<QString, QList<PlotSeries>> series;
    for (auto it = r.cbegin(); it != r.cend(); ++it) {
        // Needs all three parts of the key, which the names the benchmarks are registered under
        // have.
        const QStringList parts = it.key().split(u'/');
        PlotSeries line {parts[0], parts[2], {}, {}, {}};
        for (auto s = it.value().cbegin(); s != it.value().cend(); ++s) {
            line.milliseconds[s.key()] = s.value().median();
            line.low[s.key()] = s.value().low();
            line.high[s.key()] = s.value().high();
        }
        series[parts[1]].append(line);
    }
    return series;
}

// The equals sign is part of the match, so a name that only begins like another does not match it.
// The first match wins, and the value may hold further equals signs: "--load=a=b" gives "a=b".
QString option(const QStringList &arguments, const QString &name)
{
    for (const QString &arg : arguments)
        if (arg.startsWith(name + u'='))
            return arg.section(u'=', 1);
    return {};
}

void writeHeader(QTextStream &out, const Inputs &in)
{
    // The processors and memory are those of the machine making the report, so it has to run where
    // the benchmarks ran for this line to be true.
    out << "# Benchmarks at restaurant-chain scale\n\n"
        << "Machine: " << QThread::idealThreadCount() << " processors, "
        << procField(QStringLiteral("/proc/cpuinfo"), QStringLiteral("model name")) << ", "
        << procField(QStringLiteral("/proc/meminfo"), QStringLiteral("MemTotal")) << " memory. "
        << in.load << "\n\nClosed sales:";
    for (const int size : in.sizes)
        out << ' ' << size;
    out << ". SQLite in WAL mode on the local disk; PostgreSQL a durable server on loopback "
           "(`scripts/pg-test-server start DIR --durable`: fsync, synchronous commit and full "
           "page writes on). Each benchmark is repeated, the repetitions of ours, the floor and "
           "the first wording interleaved in random order in one run; a repetition's figure is "
           "its mean per call. Times are the median in milliseconds with the range of the "
           "repetitions in parentheses; the ratios are of medians.\n\n"
           "*Floor*: the same final SQL straight through the engine's C API (sqlite3, libpq) "
           "with prepared statements, the rows of each read packaged into the same data packet "
           "ours returns (names, kinds and widths described once per statement, each value of "
           "its column's kind); for `screen_open`, a plain Qt dialog of our screen's size "
           "(a list filled from that packet, an empty selection list, two buttons) on a "
           "connection of its own, timed until active and painted as ours is. *Ours*: our "
           "layers, each call crossing to the data module's own thread and back as the "
           "screen's calls do; `screen_open` is the real screen through its entry. *First "
           "wording*: the "
           "statements as first worded, on primary keys only (not run past 100,000 closed "
           "sales: at 1,000,000 a call takes seconds). `confirmation_40` groups 40 tables.\n\n";
}

} // namespace

int main(int argc, char **argv)
{
    // Qt chooses its platform when the application object is constructed, so this has to come
    // first. It lets the report run without a display; a platform already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The plot needs it, as Qt cannot draw text on an image without a QGuiApplication.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program's name counts as the first argument, so 4 stands for the three required paths.
    // They come first, in fixed places, and the options after them in any order.
    if (args.size() < 4) {
        std::fputs("usage: juntamesa-bench-report JSON_DIR RESULTS.md results.png [--memory=F] "
                   "[--first-open=F] [--terminals=F] [--party=F] [--idle=F] [--load=F]\n",
                   stderr);
        return 2;
    }
    Inputs in;
    in.results = readRuns(args[1]);
    in.sizes = sizesOf(in.results);
    // Checked before anything is written: the sections below take the first and last size, which
    // an empty list does not have.
    if (in.sizes.isEmpty()) {
        std::fputs("no benchmark results found\n", stderr);
        return 1;
    }
    in.memory = readMemory(option(args, QStringLiteral("--memory")));
    in.firstOpenings = readFirstOpenings(option(args, QStringLiteral("--first-open")));
    in.terminals = readText(option(args, QStringLiteral("--terminals")));
    in.party = readText(option(args, QStringLiteral("--party")));
    in.idle = readText(option(args, QStringLiteral("--idle")));
    in.load = readText(option(args, QStringLiteral("--load"))).trimmed();
    // The report is put together in memory, so that the file and the standard output get the same
    // text.
    QString text;
    QTextStream out(&text);
    writeHeader(out, in);
    writeRatioTable(out, in.results, in.sizes);
    // With a single size, growth would compare it with itself.
    if (in.sizes.size() > 1)
        writeGrowthTable(out, in.results, in.sizes.first(), in.sizes.last());
    writeFirstOpenings(out, in.firstOpenings, in.results, in.sizes.last());
    writeSections(out, in);
    writeMemory(out, in.memory);
    writeTargets(out, in);
    // Goes in as it is, with no heading from here, so the file has to bring its own.
    out << in.idle;
    out.flush();
    QFile markdown(args[2]);
    // When the file cannot be opened, the text is not printed and the plot not drawn either.
    if (!markdown.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    markdown.write(text.toUtf8());
    std::fputs(text.toUtf8().constData(), stdout);
    drawResultsPlot(args[3], Operations, plotSeries(in.results));
    return 0;
}
