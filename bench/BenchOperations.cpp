/*
 * Runs the grouping screen's operations as benchmarks and times each by hand. Every operation is
 * crossed with the variants, and each benchmark first points the environment at its database, sets
 * up what it needs and then times one call per iteration. What a write changed is undone between
 * iterations, outside the timed part, so that each one starts from the same store. Errors and
 * incomplete groups set one flag shared by all benchmarks, which the program turns into its exit
 * status.
 */
#include "BenchOperations.h"

#include "FloorCalls.h"
#include "OurCalls.h"
#include "StoreReset.h"
#include "cli/Synth.h"
#include "shared/fiscal/FiscalConnection.h"

#include <benchmark/benchmark.h>
#include <functional>

namespace juntamesa::bench {

namespace {

using Clock = std::chrono::steady_clock;
enum class Variant { Floor, Ours, Verbatim };

// The group that posicoesMesas reads and renumbering works on, once StoreReset::createGroup has
// run.
const QString BenchGroup = QStringLiteral("900");
// Never cleared, so that one failure is still known after the benchmarks that follow it.
bool failed = false;

// Ends the benchmark at hand but does not leave the caller: the current iteration still runs to
// its end, its clean-up included.
void fail(benchmark::State &state, const char *text)
{
    failed = true;
    state.SkipWithError(text);
}

// Refers to the databases without owning them; registerOperations keeps them until the process
// ends.
struct Run
{
    const BenchDatabases &databases;
    Variant variant;
    int tableCount; // the tables a write groups
    // Floor and ours share one database, so that their ratio shows the cost of our layers and not
    // of another store.
    const QString &connection() const
    {
        return variant == Variant::Verbatim ? databases.verbatim : databases.ours;
    }
    bool verbatim() const { return variant == Variant::Verbatim; }
};

// Setup, timed call and reset each ask again with the same count and rely on getting the same
// tables.
QStringList tables(int count = 8)
{
    return synthFreeOccupiedTables(count);
}

// "0049_0043_..._0001_", as the screen builds it.
QString tableList(int count = 8)
{
    // Each table goes in front, so 0001 and then 0003 give "0003_0001_", with an underscore at the
    // end too.
    QString list;
    for (const QString &table : tables(count))
        list.prepend(table + u'_');
    return list;
}

std::vector<std::string> tableVector(int count = 8)
{
    std::vector<std::string> result;
    for (const QString &table : tables(count))
        result.push_back(table.toStdString());
    return result;
}

// Runs body once per iteration and records its time; body returns it when it measures itself.
void measure(benchmark::State &state, const std::function<Seconds()> &body)
{
    // Only the time body returns is counted, so body can undo its write before it returns.
    for (auto _ : state)
        state.SetIterationTime(body().count());
}

Seconds timed(const std::function<void()> &work)
{
    const Clock::time_point start = Clock::now();
    work();
    return Clock::now() - start;
}

// Our layers read the connection string from the environment, as on a terminal.
void useConnection(const Run &run)
{
    qputenv("JUNTAMESA_CONEXAO", run.connection().toUtf8());
    // Closed after the new string is set, so that a connection to the previous benchmark's
    // database is not used further.
    closeFiscalConnection();
}

// The size our screen opens at, for the plain dialog of its floor.
QSize formSize()
{
    // Our screen is opened once, untimed, and its size kept for later floors. useConnection must
    // come before, as this opening needs a database.
    static QSize size;
    if (size.isEmpty())
        openScreen(false, &size);
    return size;
}

void screenOpen(benchmark::State &state, const Run &run)
{
    useConnection(run);
    if (run.variant == Variant::Floor) {
        const QSize size = formSize();
        // Both openings measure themselves, hence no timed() around them.
        measure(state, [&] { return openPlainDialog(run.connection(), size); });
    } else {
        measure(state, [&] { return openScreen(run.verbatim()); });
    }
}

// A read through the floor or through our data module.
void read(benchmark::State &state, const Run &run, const std::function<long(FloorCalls &)> &floor,
          const std::function<long()> &ours)
{
    useConnection(run);
    long rows = 0;
    if (run.variant == Variant::Floor) {
        // Connecting stays outside the loop, so that only the calls are timed.
        const std::unique_ptr<NativeConnection> db = NativeConnection::open(run.connection());
        FloorCalls calls(*db);
        measure(state, [&] { return timed([&] { rows = floor(calls); }); });
    } else {
        const DataModuleSession session(run.verbatim());
        measure(state, [&] { return timed([&] { rows = ours(); }); });
    }
    // The rows of the last iteration, shown beside the time so that variants can be checked for
    // reading equally much.
    state.counters["rows"] = double(rows);
}

void retornaMesas(benchmark::State &state, const Run &run)
{
    read(
        state, run, [](FloorCalls &f) { return f.retornaMesas(); },
        [] { return long(ourRetornaMesas()); });
}

void adiantamento(benchmark::State &state, const Run &run)
{
    const QString table = tables().first();
    read(
        state, run, [&](FloorCalls &f) { return long(f.adiantamento(table.toStdString())); },
        [&] { return long(ourAdiantamento(table)); });
}

void posicoesMesas(benchmark::State &state, const Run &run)
{
    // One group serves all iterations, since reading does not change it.
    StoreReset reset(run.connection());
    reset.createGroup(tables());
    read(
        state, run, [](FloorCalls &f) { return f.posicoesMesas(BenchGroup.toStdString()); },
        [] { return long(ourPosicoesMesas(BenchGroup)); });
    reset.dropNewGroups();
}

// The group a write made is dropped after each iteration; it must hold all its tables.
void afterWrite(benchmark::State &state, StoreReset &reset, int tableCount = 8)
{
    if (reset.dropNewGroups() != tableCount)
        fail(state, "the group does not hold all its tables");
}

void criaJuncao(benchmark::State &state, const Run &run)
{
    useConnection(run);
    StoreReset reset(run.connection());
    // afterWrite compares the number of tables dropped, so groups left by an earlier benchmark
    // must not be among them.
    reset.dropNewGroups();
    const QString list = tableList();
    if (run.variant == Variant::Floor) {
        const std::unique_ptr<NativeConnection> db = NativeConnection::open(run.connection());
        FloorCalls calls(*db);
        measure(state, [&] {
            const Seconds time = timed([&] { calls.criaJuncao(list.toStdString()); });
            afterWrite(state, reset);
            return time;
        });
    } else {
        const DataModuleSession session(run.verbatim());
        measure(state, [&] {
            const Seconds time = timed([&] { ourCriaJuncao(list); });
            afterWrite(state, reset);
            return time;
        });
    }
}

void renumbering(benchmark::State &state, const Run &run)
{
    useConnection(run);
    StoreReset reset(run.connection());
    // The group stays for the whole benchmark; only the seats are put back, so that each iteration
    // has the same changes to write.
    reset.createGroup(tables());
    if (run.variant == Variant::Floor) {
        const std::unique_ptr<NativeConnection> db = NativeConnection::open(run.connection());
        FloorCalls calls(*db);
        measure(state, [&] {
            const Seconds time
                = timed([&] { calls.renumera(BenchGroup.toStdString(), tableVector()); });
            reset.restoreSeats(tables());
            return time;
        });
    } else {
        const DataModuleSession session(run.verbatim());
        SeatRenumbering screen(tables());
        measure(state, [&] {
            const Seconds time = timed([&] { screen.run(BenchGroup); });
            reset.restoreSeats(tables());
            return time;
        });
    }
    reset.dropNewGroups();
}

void confirmation(benchmark::State &state, const Run &run)
{
    useConnection(run);
    StoreReset reset(run.connection());
    reset.dropNewGroups();
    std::unique_ptr<NativeConnection> db;
    std::unique_ptr<FloorCalls> calls;
    if (run.variant == Variant::Floor) {
        db = NativeConnection::open(run.connection());
        calls = std::make_unique<FloorCalls>(*db);
    }
    const int count = run.tableCount;
    const std::string list = tableList(count).toStdString();
    measure(state, [&] {
        // calls is set for the floor only. confirmGroup returns its own time, while the floor's
        // call is timed here.
        const Seconds time = calls ? timed([&] { calls->confirma(list, tableVector(count)); })
                                   : confirmGroup(run.verbatim(), tables(count));
        afterWrite(state, reset, count);
        reset.restoreSeats(tables(count));
        return time;
    });
}

struct Operation
{
    const char *name;
    void (*body)(benchmark::State &, const Run &);
    // The first wording rewrites every historical item of the tables: no bounded variant.
    bool verbatim;
    // Only confirmation reads it; the other operations take the default of tables(), also 8.
    int tableCount = 8;
};

// The report looks the results up by these exact names. The table is static, so registered
// benchmarks can refer to its entries.
const Operation Operations[] = {
    {"screen_open", screenOpen, true},       {"getRetornaMesas", retornaMesas, true},
    {"getAdiantamento", adiantamento, true}, {"getPosicoesMesas", posicoesMesas, true},
    {"setICriaJuncao", criaJuncao, true},    {"renumbering", renumbering, false},
    {"confirmation", confirmation, false},   {"confirmation_40", confirmation, false, 40},
};

} // namespace

void registerOperations(const BenchDatabases &databases)
{
    // The benchmarks run after this function has returned, so they need a copy that lasts. Each
    // copy has its own allocation, as its address must hold when the vector grows for the next
    // engine.
    static std::vector<std::unique_ptr<BenchDatabases>> kept;
    kept.push_back(std::make_unique<BenchDatabases>(databases));
    const BenchDatabases &target = *kept.back();
    const std::pair<Variant, const char *> variants[]
        = {{Variant::Floor, "floor"}, {Variant::Ours, "ours"}, {Variant::Verbatim, "verbatim"}};
    for (const Operation &operation : Operations) {
        for (const auto &[variant, variantName] : variants) {
            // Of the 8 operations 5 have a verbatim variant: an engine gets 21 benchmarks with the
            // copy and 16 without.
            if (variant == Variant::Verbatim && (!operation.verbatim || target.verbatim.isEmpty()))
                continue;
            const std::string name
                = target.engine.toStdString() + '/' + operation.name + '/' + variantName;
            benchmark::RegisterBenchmark(
                name.c_str(),
                [&target, variant = variant, &operation](benchmark::State &state) {
                    // An exception fails this benchmark only, and those after it still run.
                    try {
                        operation.body(state, Run {target, variant, operation.tableCount});
                    } catch (const std::exception &e) {
                        fail(state, e.what());
                    }
                })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
}

bool anyOperationFailed()
{
    return failed;
}

} // namespace juntamesa::bench
