// Proves what a stress run must leave behind, from the database (JUNTAMESA_CONEXAO) and the
// terminals' logs:
//   stress_check --snapshot FILE        records the groups and the audit log before the run
//   stress_check --baseline FILE --logs DIR [--attempt-limit SECONDS]
// prints the counts and each invariant, and exits 1 when one does not hold. The floor log of the
// folder, when there is one, says which groups the rest of the point-of-sale freed meanwhile.
#include "StressLog.h"
#include "platform/AdoConnection.h"
#include "platform/DatabaseError.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>

using namespace juntamesa;
using namespace juntamesa::stress;

namespace {

using Groups = QHash<QString, QSet<QString>>; // group number -> its tables

struct AuditRow
{
    QString caixa;
    QString detalhe;
};

class Database
{
public:
    Database()
    {
        m_connection.setConnectionString(qEnvironmentVariable("JUNTAMESA_CONEXAO"));
        m_connection.setConnected(true);
    }

    QList<QStringList> rows(const QString &sql)
    {
        QSqlQuery query(m_connection.database());
        if (!query.exec(sql))
            throw DatabaseError(sql + QStringLiteral(": falhou"));
        QList<QStringList> result;
        while (query.next()) {
            QStringList row;
            for (int i = 0; i < query.record().count(); ++i)
                row.append(query.value(i).toString().trimmed());
            result.append(row);
        }
        return result;
    }

    Groups groups()
    {
        Groups result;
        for (const QStringList &row : rows(QStringLiteral(
                 "SELECT NRJUNMESA FROM JUNCAOMESA WHERE CDFILIAL = '0001' AND CDLOJA = '01'")))
            result.insert(row.at(0), {});
        for (const QStringList &row : rows(QStringLiteral(
                 "SELECT NRJUNMESA, NRMESA FROM MESAJUNCAO WHERE CDFILIAL = '0001' AND "
                 "CDLOJA = '01'")))
            result[row.at(0)].insert(row.at(1));
        return result;
    }

    // Group rows only: a membership without its group row is no group.
    int groupCount()
    {
        return rows(
                   QStringLiteral(
                       "SELECT COUNT(*) FROM JUNCAOMESA WHERE CDFILIAL = '0001' AND CDLOJA = '01'"))
            .first()
            .first()
            .toInt();
    }

    qint64 lastAuditSeq()
    {
        return rows(QStringLiteral("SELECT COALESCE(MAX(NRSEQLOG), 0) FROM LOGCONTROLEACESSO"))
            .first()
            .first()
            .toLongLong();
    }

    QList<AuditRow> groupingAudit(qint64 after)
    {
        QList<AuditRow> result;
        for (const QStringList &row :
             rows(QStringLiteral("SELECT CDCAIXA, DSDETALHE FROM LOGCONTROLEACESSO WHERE "
                                 "CDOPERACAO = 'AGR_MES' AND CDFILIAL = '0001' AND "
                                 "NRSEQLOG > %1 ORDER BY NRSEQLOG")
                      .arg(after)))
            result.append({row.at(0), row.at(1)});
        return result;
    }

private:
    AdoConnection m_connection {QStringLiteral("SQLite")};
};

struct Baseline
{
    Groups groups;
    qint64 auditSeq = 0;
};

void writeSnapshot(Database &db, const QString &path)
{
    QJsonObject groups;
    const Groups now = db.groups();
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        groups.insert(it.key(), QJsonArray::fromStringList(QStringList(it->cbegin(), it->cend())));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString());
    file.write(QJsonDocument(QJsonObject {{QStringLiteral("groups"), groups},
                                          {QStringLiteral("auditSeq"), db.lastAuditSeq()}})
                   .toJson());
}

Baseline readBaseline(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    Baseline baseline;
    baseline.auditSeq = qint64(root.value(QStringLiteral("auditSeq")).toDouble());
    const QJsonObject groups = root.value(QStringLiteral("groups")).toObject();
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        QSet<QString> tables;
        for (const QJsonValue &t : it.value().toArray())
            tables.insert(t.toString());
        baseline.groups.insert(it.key(), tables);
    }
    return baseline;
}

// Collects each invariant's verdict, printing it as it goes.
class Verdicts
{
public:
    void check(const char *name, const QStringList &faults)
    {
        if (faults.isEmpty()) {
            std::printf("  ok      %s\n", name);
            return;
        }
        m_failed = true;
        std::printf("  FAILED  %s\n", name);
        for (qsizetype i = 0; i < faults.size() && i < 10; ++i)
            std::printf("          %s\n", qPrintable(faults.at(i)));
        if (faults.size() > 10)
            std::printf("          ... and %d more\n", int(faults.size() - 10));
    }
    bool failed() const { return m_failed; }

private:
    bool m_failed = false;
};

QString label(const AttemptRecord &r)
{
    return QStringLiteral("terminal %1 attempt %2 (%3 %4 %5)")
        .arg(r.terminal)
        .arg(r.attempt)
        .arg(r.kind, r.group, r.tables);
}

QString caixaOf(const AttemptRecord &r)
{
    return QStringLiteral("%1").arg(r.terminal, 3, 10, QLatin1Char('0'));
}

class Checker
{
public:
    Checker(Database &db, Baseline baseline, TerminalHistory history,
            const QList<FloorEvent> &floor)
        : m_db(db)
        , m_baseline(std::move(baseline))
        , m_history(std::move(history))
        , m_groups(db.groups())
    {
        for (const FloorEvent &e : floor) {
            if (e.event == QStringLiteral("freed")) {
                m_freed.insert(e.group, QSet<QString>(e.tables.cbegin(), e.tables.cend()));
                m_freedAt.insert(e.group, e.ms);
            }
        }
        for (auto it = m_groups.cbegin(); it != m_groups.cend(); ++it) {
            for (const QString &table : *it)
                m_groupOf.insert(table, it.key());
        }
        QList<AttemptRecord> unknown;
        for (const AttemptRecord &r : std::as_const(m_history.results)) {
            if (r.outcome == QStringLiteral("success") || auditFailedAfterWrite(r))
                m_successes.append(r);
            else if (outcomeUnknown(r))
                unknown.append(r);
            if (auditEntryLost(r))
                m_unaudited.insert({r.terminal, r.attempt});
        }
        const int settled = settleUnknownOutcomes(unknown);
        if (settled > 0)
            std::printf("  (%d answers of unknown outcome were writes that committed, each with "
                        "its one audit entry)\n",
                        settled);
        if (!m_unaudited.isEmpty())
            std::printf("  (%d groupings were written but their audit entry could be neither "
                        "written nor kept; the screen said so)\n",
                        int(m_unaudited.size()));
    }

    void printCounts() const
    {
        QHash<QString, int> counts;
        for (const AttemptRecord &r : m_history.results)
            ++counts[r.outcome];
        int creations = 0;
        for (const AttemptRecord &r : m_successes)
            creations += r.kind == QStringLiteral("new");
        std::printf("attempts %d: successes %d (new groups %d, additions %d), refusals %d, "
                    "errors %d, no-ops %d; unfinished (terminal killed) %d\n",
                    int(m_history.results.size() + m_history.unfinished.size()),
                    counts.value(QStringLiteral("success")), creations,
                    counts.value(QStringLiteral("success")) - creations,
                    counts.value(QStringLiteral("refusal")), counts.value(QStringLiteral("error")),
                    counts.value(QStringLiteral("noop")), int(m_history.unfinished.size()));
        std::printf("groups freed by the floor meanwhile %d; groups left %d\n", int(m_freed.size()),
                    int(m_groups.size()));
    }

    void run(Verdicts &v, int attemptLimitSeconds)
    {
        v.check("no table in two groups",
                duplicates(QStringLiteral("MESAJUNCAO"), QStringLiteral("NRMESA")));
        v.check("group numbers unique per branch and store",
                duplicates(QStringLiteral("JUNCAOMESA"), QStringLiteral("NRJUNMESA")));
        v.check("every membership has its group", orphanMemberships());
        v.check("every group has a member", emptyGroups());
        v.check("every table grouped in the run is occupied with an open sale",
                groupedButNotOccupied());
        v.check("the floor freed only groups of the run", freedBaseline());
        v.check("the groups there before are all still there", lostGroups());
        v.check("groups left = groups before + successful creations (+ whole groups of killed "
                "terminals) - groups freed",
                createdCount());
        v.check("every success is in the database", successesStored());
        v.check("every success has its audit entry and no other attempt has one", audit());
        v.check("every grouped table was listed by a success for its group", membersListed());
        v.check("a killed terminal left its group whole or not at all", killedAtomic());
        v.check("every attempt finished within the time limit", slowAttempts(attemptLimitSeconds));
    }

private:
    // The audit-log entry goes on the fiscal package's own connection after the group's commit;
    // a server lost between the two leaves the grouping written and its entry in the terminal's
    // outbox, which each terminal's last screen opening drains: such a grouping must then have
    // exactly one entry like any other.
    static bool auditFailedAfterWrite(const AttemptRecord &r)
    {
        return (r.outcome == QStringLiteral("error") || r.outcome == QStringLiteral("success"))
            && std::any_of(r.messages.cbegin(), r.messages.cend(), [](const ShownText &m) {
                   return m.texto.contains(QStringLiteral("registro de auditoria"));
               });
    }

    // The write's COMMIT was sent and its reply lost, and the terminal could not learn whether
    // it committed: the screen told the cashier to check the tables.
    static bool outcomeUnknown(const AttemptRecord &r)
    {
        return r.outcome == QStringLiteral("error")
            && std::any_of(r.messages.cbegin(), r.messages.cend(), [](const ShownText &m) {
                   return m.texto.contains(QStringLiteral("A confirmação da gravação não chegou"));
               });
    }

    // An answer of unknown outcome counts as a success only where its write is in the database
    // and one audit entry of its terminal that no success took names the tables it grouped:
    // its tables are in the group it added to, or all in one group of the run that no success
    // created (now, or when the floor freed it after the confirmation). Any other entry of it
    // stays an entry without a success, and any other group of it fails the counts. Returns how
    // many it counted.
    int settleUnknownOutcomes(const QList<AttemptRecord> &unknown)
    {
        QList<AuditRow> left = m_db.groupingAudit(m_baseline.auditSeq);
        for (const AttemptRecord &r : std::as_const(m_successes)) {
            const auto taken = matchingEntry(left, r);
            if (taken != left.end())
                left.erase(taken);
        }
        int settled = 0;
        for (AttemptRecord r : unknown) {
            const auto entry = matchingEntry(left, r);
            if (entry == left.end())
                continue;
            const QSet<QString> logged = tablesIn(entry->detalhe);
            if (r.kind != QStringLiteral("add"))
                r.group = newGroupHolding(logged, r.confirmedMs);
            if (r.group.isEmpty() || !membersOf(r.group).contains(logged))
                continue;
            left.erase(entry);
            m_successes.append(r);
            ++settled;
        }
        return settled;
    }

    QString newGroupHolding(const QSet<QString> &tables, qint64 confirmedMs) const
    {
        QSet<QString> created;
        for (const AttemptRecord &r : m_successes) {
            if (r.kind == QStringLiteral("new"))
                created.insert(r.group);
        }
        const auto holds = [&](const QString &group) {
            return !group.isEmpty() && !m_baseline.groups.contains(group)
                && !created.contains(group) && membersOf(group).contains(tables);
        };
        QString now = m_groupOf.value(*tables.cbegin());
        if (holds(now))
            return now;
        QString found;
        for (auto it = m_freedAt.cbegin(); it != m_freedAt.cend(); ++it) {
            if (holds(it.key()) && *it > confirmedMs && (found.isEmpty() || *it < m_freedAt[found]))
                found = it.key();
        }
        return found;
    }

    // The one excuse for a missing entry: the terminal could neither write it nor keep it in its
    // outbox, and the screen said so.
    static bool auditEntryLost(const AttemptRecord &r)
    {
        return std::any_of(r.messages.cbegin(), r.messages.cend(), [](const ShownText &m) {
            return m.texto.contains(QStringLiteral("registro de auditoria não foi gravado"));
        });
    }

    QStringList duplicates(const QString &table, const QString &column)
    {
        QStringList faults;
        for (const QStringList &row : m_db.rows(
                 QStringLiteral("SELECT CDFILIAL, CDLOJA, %2, COUNT(*) FROM %1 GROUP BY CDFILIAL, "
                                "CDLOJA, %2 HAVING COUNT(*) > 1")
                     .arg(table, column)))
            faults.append(row.join(u' '));
        return faults;
    }

    QStringList orphanMemberships()
    {
        QStringList faults;
        for (const QStringList &row : m_db.rows(QStringLiteral(
                 "SELECT MJ.NRJUNMESA, MJ.NRMESA FROM MESAJUNCAO MJ WHERE NOT EXISTS (SELECT 1 "
                 "FROM JUNCAOMESA JM WHERE JM.CDFILIAL = MJ.CDFILIAL AND JM.CDLOJA = MJ.CDLOJA "
                 "AND JM.NRJUNMESA = MJ.NRJUNMESA)")))
            faults.append(QStringLiteral("table %1 in missing group %2").arg(row.at(1), row.at(0)));
        return faults;
    }

    // The screen groups only occupied tables with an open sale, checked at write time: a table
    // the floor freed meanwhile never joins a group.
    QStringList groupedButNotOccupied()
    {
        QStringList faults;
        for (const QStringList &row : m_db.rows(QStringLiteral(
                 "SELECT MJ.NRJUNMESA, MJ.NRMESA FROM MESAJUNCAO MJ WHERE MJ.CDFILIAL = '0001' "
                 "AND MJ.CDLOJA = '01' AND NOT EXISTS (SELECT 1 FROM MESA ME, VENDAREST VE "
                 "WHERE ME.CDFILIAL = MJ.CDFILIAL AND ME.CDLOJA = MJ.CDLOJA AND ME.NRMESA = "
                 "MJ.NRMESA AND ME.IDSTMESAAUX = 'O' AND VE.CDFILIAL = ME.CDFILIAL AND "
                 "VE.CDLOJA = ME.CDLOJA AND VE.NRMESA = ME.NRMESA AND VE.DTHRFECHMESA IS NULL)"))) {
            if (!m_baseline.groups.contains(row.at(0)))
                faults.append(QStringLiteral("table %1 of group %2").arg(row.at(1), row.at(0)));
        }
        return faults;
    }

    QStringList freedBaseline() const
    {
        QStringList faults;
        for (auto it = m_freed.cbegin(); it != m_freed.cend(); ++it) {
            if (m_baseline.groups.contains(it.key()))
                faults.append(QStringLiteral("group %1 was there before the run").arg(it.key()));
        }
        return faults;
    }

    QStringList lostGroups() const
    {
        QStringList faults;
        for (auto it = m_baseline.groups.cbegin(); it != m_baseline.groups.cend(); ++it) {
            if (!m_groups.contains(it.key()) || !m_groups.value(it.key()).contains(*it))
                faults.append(QStringLiteral("group %1 lost tables or vanished").arg(it.key()));
        }
        return faults;
    }

    // The run's group of a killed attempt: its one group holding exactly its tables.
    QString wholeGroupOf(const AttemptRecord &r) const
    {
        const QStringList tables = r.tableNumbers();
        if (tables.isEmpty())
            return {};
        const QString group = m_groupOf.value(tables.first());
        if (group.isEmpty() || m_baseline.groups.contains(group))
            return {};
        return m_groups.value(group) == QSet<QString>(tables.cbegin(), tables.cend()) ? group
                                                                                      : QString();
    }

    QStringList createdCount()
    {
        int expected = int(m_baseline.groups.size());
        for (const AttemptRecord &r : m_successes)
            expected += r.kind == QStringLiteral("new");
        int killedWhole = 0;
        for (const AttemptRecord &r : m_history.unfinished)
            killedWhole += !wholeGroupOf(r).isEmpty();
        if (killedWhole > 0)
            std::printf("  (%d killed terminals had committed before they died)\n", killedWhole);
        expected += killedWhole - int(m_freed.size());
        const int found = m_db.groupCount();
        if (found == expected)
            return {};
        return {QStringLiteral("%1 groups in the database, %2 expected").arg(found).arg(expected)};
    }

    // The group a success wrote to: the one added to, the one the terminal saw, or the one the
    // last listed table joined (as the screen finds it).
    QString groupOf(const AttemptRecord &r) const
    {
        if (!r.group.isEmpty())
            return r.group;
        const QStringList tables = r.tableNumbers();
        if (tables.isEmpty())
            return {};
        if (m_groupOf.contains(tables.first()))
            return m_groupOf.value(tables.first());
        return freedGroupOf(r);
    }

    // A new group the floor freed before the terminal looked for it: the first freed after the
    // confirmation that held one of the listed tables.
    QString freedGroupOf(const AttemptRecord &r) const
    {
        const QStringList tables = r.tableNumbers();
        QString found;
        for (auto it = m_freed.cbegin(); it != m_freed.cend(); ++it) {
            const qint64 at = m_freedAt.value(it.key());
            const bool holds = std::any_of(tables.cbegin(), tables.cend(),
                                           [&](const QString &t) { return it->contains(t); });
            if (holds && at > r.confirmedMs && (found.isEmpty() || at < m_freedAt.value(found)))
                found = it.key();
        }
        return found;
    }

    // A group's tables: those in the database, or those it held when the floor freed it.
    QSet<QString> membersOf(const QString &group) const
    {
        return m_freed.contains(group) ? m_freed.value(group) : m_groups.value(group);
    }

    QStringList successesStored() const
    {
        QStringList faults;
        int taken = 0;
        for (const AttemptRecord &r : m_successes) {
            const QString group = groupOf(r);
            const QSet<QString> members = membersOf(group);
            bool holdsOne = false;
            bool allElsewhere = true;
            for (const QString &table : r.tableNumbers()) {
                holdsOne |= members.contains(table);
                allElsewhere &= !m_groupOf.value(table).isEmpty() || m_freed.contains(group);
            }
            if (!m_groups.contains(group) && !m_freed.contains(group)
                && r.kind == QStringLiteral("add"))
                faults.append(label(r) + QStringLiteral(": its group is missing"));
            else if (!holdsOne && !allElsewhere)
                faults.append(label(r) + QStringLiteral(": none of its tables is in group ")
                              + group);
            taken += !holdsOne && allElsewhere;
        }
        if (taken > 0)
            std::printf("  (%d successes found every listed table taken by another terminal)\n",
                        taken);
        return faults;
    }

    QStringList audit()
    {
        QList<AuditRow> entries = m_db.groupingAudit(m_baseline.auditSeq);
        QStringList faults;
        for (const AttemptRecord &r : m_successes) {
            const bool pending = m_unaudited.contains({r.terminal, r.attempt});
            const auto match = matchingEntry(entries, r);
            if (match != entries.end())
                entries.erase(match);
            else if (!pending)
                faults.append(label(r) + QStringLiteral(": no audit entry"));
        }
        for (const AuditRow &a : std::as_const(entries))
            faults.append(QStringLiteral("audit entry of caixa %1 without a success: %2")
                              .arg(a.caixa, a.detalhe));
        return faults;
    }

    // The first entry of the attempt's terminal that names the tables that joined: some or all
    // of those the screen sent, and for an addition the group added to.
    static QList<AuditRow>::iterator matchingEntry(QList<AuditRow> &entries, const AttemptRecord &r)
    {
        const QString groupText = QStringLiteral("nº %1 ").arg(r.group);
        const QStringList listed = r.tableNumbers();
        const QSet<QString> sent(listed.cbegin(), listed.cend());
        return std::find_if(entries.begin(), entries.end(), [&](const AuditRow &a) {
            const QSet<QString> logged = tablesIn(a.detalhe);
            return a.caixa == caixaOf(r) && !logged.isEmpty() && sent.contains(logged)
                && (r.kind == QStringLiteral("new") || a.detalhe.contains(groupText));
        });
    }

    // The table numbers of an entry's text: each is followed by "_".
    static QSet<QString> tablesIn(const QString &detalhe)
    {
        static const QRegularExpression table(QStringLiteral("([0-9A-Za-z]+)_"));
        QSet<QString> found;
        for (const QRegularExpressionMatch &m : table.globalMatch(detalhe))
            found.insert(m.captured(1));
        return found;
    }

    QStringList membersListed() const
    {
        QSet<QString> listedNew;
        QHash<QString, QSet<QString>> listedFor;
        for (const AttemptRecord &r : m_successes) {
            for (const QString &table : r.tableNumbers())
                (r.kind == QStringLiteral("new") ? listedNew : listedFor[r.group]).insert(table);
        }
        for (const AttemptRecord &r : m_history.unfinished) {
            const QStringList tables = r.tableNumbers();
            if (!wholeGroupOf(r).isEmpty())
                listedFor[wholeGroupOf(r)].unite(QSet<QString>(tables.cbegin(), tables.cend()));
        }
        QStringList faults;
        for (auto it = m_groups.cbegin(); it != m_groups.cend(); ++it) {
            const QSet<QString> before = m_baseline.groups.value(it.key());
            const bool created = !m_baseline.groups.contains(it.key());
            for (const QString &table : *it) {
                if (before.contains(table) || listedFor.value(it.key()).contains(table)
                    || (created && listedNew.contains(table)))
                    continue;
                faults.append(QStringLiteral("table %1 in group %2, listed by no success for it")
                                  .arg(table, it.key()));
            }
        }
        return faults;
    }

    // A killed terminal's table may be in a group only as a whole group of its own, or where a
    // later success listed it for that group.
    QStringList killedAtomic() const
    {
        QSet<QPair<QString, QString>> claimed;
        for (const AttemptRecord &r : m_successes) {
            for (const QString &table : r.tableNumbers())
                claimed.insert({groupOf(r), table});
        }
        QStringList faults;
        for (const AttemptRecord &r : m_history.unfinished) {
            if (!wholeGroupOf(r).isEmpty())
                continue;
            for (const QString &table : r.tableNumbers()) {
                const QString group = m_groupOf.value(table);
                if (!group.isEmpty() && !m_baseline.groups.contains(group)
                    && !claimed.contains({group, table}))
                    faults.append(
                        label(r)
                        + QStringLiteral(": table %1 in partial group %2").arg(table, group));
            }
        }
        return faults;
    }

    QStringList emptyGroups() const
    {
        QStringList faults;
        for (auto it = m_groups.cbegin(); it != m_groups.cend(); ++it) {
            if (it->isEmpty())
                faults.append(QStringLiteral("group %1 has no table").arg(it.key()));
        }
        return faults;
    }

    QStringList slowAttempts(int limitSeconds) const
    {
        QStringList faults;
        qint64 longest = 0;
        for (const AttemptRecord &r : m_history.results) {
            // The cashier's own pauses on the open screen are not the system's waits.
            const qint64 waited = r.durationMs - r.pausedMs;
            longest = qMax(longest, waited);
            if (waited > qint64(limitSeconds) * 1000)
                faults.append(label(r) + QStringLiteral(": %1 ms").arg(waited));
        }
        std::printf("  (longest attempt %lld ms, limit %d s)\n", static_cast<long long>(longest),
                    limitSeconds);
        return faults;
    }

    Database &m_db;
    Baseline m_baseline;
    TerminalHistory m_history;
    Groups m_groups;
    QHash<QString, QString> m_groupOf; // table -> group
    QList<AttemptRecord> m_successes;
    QSet<QPair<int, int>> m_unaudited; // (terminal, attempt) written without an audit entry
    QHash<QString, QSet<QString>> m_freed; // group freed by the floor -> its tables then
    QHash<QString, qint64> m_freedAt; // group freed by the floor -> when
};

QString option(const QStringList &arguments, const QString &name)
{
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
}

int check(const QStringList &arguments)
{
    Database db;
    const QString snapshot = option(arguments, QStringLiteral("--snapshot"));
    if (!snapshot.isEmpty()) {
        writeSnapshot(db, snapshot);
        return 0;
    }
    const QString baseline = option(arguments, QStringLiteral("--baseline"));
    const QString logs = option(arguments, QStringLiteral("--logs"));
    if (baseline.isEmpty() || logs.isEmpty())
        throw std::invalid_argument("usage: stress_check --snapshot FILE | --baseline FILE "
                                    "--logs DIR [--attempt-limit SECONDS]");
    const QString limit = option(arguments, QStringLiteral("--attempt-limit"));
    Checker checker(db, readBaseline(baseline), readAttemptLogs(logs), readFloorLog(logs));
    checker.printCounts();
    Verdicts verdicts;
    checker.run(verdicts, limit.isEmpty() ? 30 : limit.toInt());
    return verdicts.failed() ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    try {
        return check(QCoreApplication::arguments());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "stress_check: %s\n", e.what());
        return 2;
    }
}
