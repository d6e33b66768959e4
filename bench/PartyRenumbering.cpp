// The seat renumbering of a party of 40 tables (975 seats): each seat its own statement and
// commit, as the screen wrote them before, beside all of them in one transaction with their
// history, as it writes them now. Prints one markdown row per engine and way.
//   juntamesa-bench-party [--pg CONNECTION] [--rounds N]
#include "db/DbSchema.h"
#include "platform/AdoConnection.h"
#include "seats/SeatRenumbering.h"
#include "server/SeatHistory.h"
#include "server/Srv_Dul47152.h"
#include "server/TrdmJuntarMesa.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace juntamesa;

namespace {

// clearParty and restoreSeats select by this CDFILIAL alone, so whatever rows a database holds
// under it are replaced by the party and removed at the end.
const QString F = QStringLiteral("0040");
const QString L = QStringLiteral("01");
const QString Group = QStringLiteral("4000");
constexpr int Tables = 40;
constexpr int SeatsPerTable = 25; // 39 joined tables of 25 seats: 975 seats

// Pads to two digits, so table 4 is "04" and the text order of the 40 tables equals their numeric
// order.
QString table(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

void exec(AdoConnection &db, const QString &sql)
{
    db.execute(sql);
}

// Deletes the referring rows before the rows they refer to: history, marks and members before the
// group, items before their COMANDAVEN, and MESA last. It runs before building too, so leftovers
// of an interrupted run can't collide with the new inserts.
void clearParty(AdoConnection &db)
{
    for (const char *name : {"HISTLUGARMESA", "MESARENUMJUNCAO", "MESAJUNCAO", "JUNCAOMESA",
                             "ITCOMANDAVEN", "COMANDAVEN", "VENDAREST", "MESA"})
        exec(db,
             QStringLiteral("DELETE FROM %1 WHERE CDFILIAL = '%2'").arg(QLatin1String(name), F));
}

// The party: 40 occupied tables, the lead seating 4, each joined table with items on seats 01
// to 25; all of them in one group.
void buildParty(AdoConnection &db)
{
    clearParty(db);
    // One transaction holds all 1138 inserts: the group, four rows for each of 40 tables and 977
    // items. Without it each insert would be a commit of its own.
    db.beginTrans();
    exec(db,
         QStringLiteral("INSERT INTO JUNCAOMESA (CDFILIAL, CDLOJA, NRJUNMESA) VALUES ('%1', "
                        "'%2', '%3')")
             .arg(F, L, Group));
    for (int t = 1; t <= Tables; ++t) {
        const QString nr = table(t);
        exec(db,
             QStringLiteral("INSERT INTO MESA (CDFILIAL, CDLOJA, NRMESA, IDSTMESAAUX) VALUES "
                            "('%1', '%2', '%3', 'O')")
                 .arg(F, L, nr));
        // The keys derive from the table number, so table 07 has sale P07 and comanda C07. The
        // first arg fills %1 to %3 together and the second fills the marker left, %4.
        exec(db,
             QStringLiteral("INSERT INTO VENDAREST (CDFILIAL, CDLOJA, NRVENDAREST, NRMESA, "
                            "NRPESMESAVEN) VALUES ('%1', '%2', 'P%3', '%3', %4)")
                 .arg(F, L, nr)
                 .arg(t == 1 ? 4 : 2));
        exec(db,
             QStringLiteral("INSERT INTO COMANDAVEN (CDFILIAL, CDLOJA, NRCOMANDA, "
                            "NRVENDAREST, DSCOMANDA) VALUES ('%1', '%2', 'C%3', 'P%3', 'RES')")
                 .arg(F, L, nr));
        exec(db,
             QStringLiteral("INSERT INTO MESAJUNCAO (CDFILIAL, CDLOJA, NRJUNMESA, NRMESA) "
                            "VALUES ('%1', '%2', '%3', '%4')")
                 .arg(F, L, Group, nr));
        // The lead table has NRPESMESAVEN 4 but items on seats 1 and 2 only; the other 39 tables
        // hold the 975 items of the party's count.
        const int seats = t == 1 ? 2 : SeatsPerTable;
        for (int s = 1; s <= seats; ++s) {
            // NRPRODCOMVEN repeats the seat number without padding. restoreSeats relies on this to
            // work out the first seat of an item again, so the two must change together.
            exec(db,
                 QStringLiteral("INSERT INTO ITCOMANDAVEN (CDFILIAL, CDLOJA, NRCOMANDA, "
                                "NRPRODCOMVEN, NRVENDAREST, NRLUGARMESA) VALUES ('%1', '%2', "
                                "'C%3', '%4', 'P%3', '%5')")
                     .arg(F, L, nr, QString::number(s), seatText(s)));
        }
    }
    db.commitTrans();
    // A restaurant's database has its statistics; a freshly filled table has none yet.
    if (db.dialect() == Dialect::PostgreSQL)
        exec(db, QStringLiteral("ANALYZE"));
}

// Rebuilds each seat from NRPRODCOMVEN, so item 7 returns to '07' and item 25 to '25', and drops
// the marks and history. Both ways of writing then start from the same rows in every round.
void restoreSeats(AdoConnection &db)
{
    exec(db,
         QStringLiteral("UPDATE ITCOMANDAVEN SET NRLUGARMESA = CASE WHEN "
                        "CAST(NRPRODCOMVEN AS INTEGER) < 10 THEN '0' || NRPRODCOMVEN ELSE "
                        "NRPRODCOMVEN END WHERE CDFILIAL = '%1'")
             .arg(F));
    exec(db, QStringLiteral("DELETE FROM MESARENUMJUNCAO WHERE CDFILIAL = '%1'").arg(F));
    exec(db, QStringLiteral("DELETE FROM HISTLUGARMESA WHERE CDFILIAL = '%1'").arg(F));
}

QStringList allTables()
{
    QStringList tables;
    for (int t = 1; t <= Tables; ++t)
        tables.append(table(t));
    return tables;
}

// Calls the single-seat write once per change and returns the whole loop's time in milliseconds;
// 2500000 ns gives 2.5.
double perSeat(const QList<SeatChange> &changes)
{
    QElapsedTimer timer;
    timer.start();
    for (const SeatChange &change : changes) {
        setNrLugarMesa(F, L, change.NRVENDAREST, change.NRPRODCOMVEN, change.NRLUGARMESA,
                       change.NRLUGARMESAnovo.toInt());
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

// The clock is read before the result is looked at, so printing an error adds nothing to the time.
// Errors go to stderr to keep the markdown table on stdout intact.
double oneTransaction(const QList<SeatChange> &changes)
{
    QElapsedTimer timer;
    timer.start();
    const ResultVariant result
        = setNrLugaresJuncao(F, L, Group, allTables(), changes, QStringLiteral("bench"));
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (const QString *error = std::get_if<QString>(&result))
        std::fprintf(stderr, "%s\n", qPrintable(*error));
    return ms;
}

// Sorts its own copy. Five values give the third, four give the upper of the two middle ones; the
// list must not be empty, which main ensures by running at least one round.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

void runEngine(const QString &engine, const QString &connectionString, int rounds)
{
    // The module takes its connection string from this variable, so it must be set before the
    // module connects.
    qputenv("JUNTAMESA_CONEXAO", connectionString.toUtf8());
    TrdmJuntarMesa module;
    rdmJuntarMesa = &module;
    // The benchmark makes its own file, as "juntamesa db init" would.
    module.adcJuntarMesa.setCreateMissingFile(true);
    module.adcJuntarMesa.setConnected(true);
    AdoConnection &db = module.adcJuntarMesa;
    if (!hasSchema(db))
        createSchema(db);
    buildParty(db);
    const DataPacket positions = std::get<DataPacket>(getPosicoesMesas(F, L, Group));
    // Worked out once, outside the timed part. The list stays valid for every round because
    // restoreSeats puts back the seats it was computed from.
    const QList<SeatChange> changes
        = renumberSeats(positions, allTables(), GroupingPath::NewGroup).changes;
    QList<double> before;
    QList<double> now;
    // The two ways alternate within a round, so a slow spell of the machine tends to fall on both.
    for (int round = 0; round < rounds; ++round) {
        before.append(perSeat(changes));
        restoreSeats(db);
        now.append(oneTransaction(changes));
        restoreSeats(db);
    }
    std::printf("| %s | %d tables, %d seats | each seat its own commit | %.1f ms |\n",
                qPrintable(engine), Tables, int(changes.size()), median(before));
    std::printf("| %s | %d tables, %d seats | one transaction with history | %.1f ms |\n",
                qPrintable(engine), Tables, int(changes.size()), median(now));
    clearParty(db);
    // The module is a local object, so the global is cleared before the function returns and
    // destroys it.
    rdmJuntarMesa = nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QString pg;
    int rounds = 5;
    const QStringList arguments = application.arguments();
    // Options are read in pairs: a last option without its value is ignored, as is a pair with an
    // unknown name. A --rounds value that isn't a number converts to 0 and becomes 1.
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == QStringLiteral("--pg"))
            pg = arguments[i + 1];
        else if (arguments[i] == QStringLiteral("--rounds"))
            rounds = std::max(1, arguments[i + 1].toInt());
    }
    // Removes the SQLite file with the folder when main returns; by then runEngine has already
    // destroyed the module that had it open.
    QTemporaryDir folder;
    std::printf("| Engine | Party | Seat writes | Median |\n|---|---|---|---|\n");
    runEngine(QStringLiteral("SQLite"),
              QStringLiteral("Provider=SQLite;Data Source=")
                  + folder.filePath(QStringLiteral("party.db")),
              rounds);
    if (!pg.isEmpty())
        runEngine(QStringLiteral("PostgreSQL"), pg, rounds);
    return 0;
}
