// The checker's rule for an answer of unknown outcome, on databases and terminal logs arranged
// for it: a write that committed counts as a success when its group is there with exactly one
// audit entry; anything else about it fails the check.
#include "DatabaseFixture.h"
#include "StoreBuilder.h"
#include "StressLog.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace juntamesa;
using namespace juntamesa::stress;
using namespace juntamesa::testing;

namespace {

// The two texts are what separates the cases: each attempt below is logged with the outcome
// "error", so only the message says whether the write may have landed.
const QString Unknown = QStringLiteral(
    "A conexão com o banco de dados foi perdida. A confirmação da gravação não chegou: confira "
    "as mesas antes de tentar de novo.");
const QString NotWritten
    = QStringLiteral("A conexão com o banco de dados foi perdida. Nada foi gravado.");

// One arranged history: what the database holds after the snapshot, what the terminal was told,
// and the verdict expected. addition and committed together pick the write, while entries is set
// apart from them so that the audit log can disagree with the tables.
struct CheckCase
{
    const char *name;
    bool addition; // tables 03 added to group 50, else a new group 51 of 01 and 02
    bool committed; // the write is in the database
    int entries; // audit entries of terminal 003 for it
    // A reference, so it must be bound to a string that outlives the row; the cases use the two
    // constants above.
    const QString &shown;
    int exitCode;
};

// Each case is built by hand in the database and in one terminal's log, then judged by the real
// checker process through its exit code.
class UnknownOutcomeCheck : public ::testing::TestWithParam<Engine>
{
protected:
    // Runs the checker as the stress run does: a snapshot before, the check after.
    int check(const CheckCase &row)
    {
        TestDatabase db(GetParam());
        if (!db.unavailable().isEmpty()) {
            ADD_FAILURE() << db.unavailable().toStdString();
            return -1;
        }
        StoreBuilder store(db);
        // Table 04 goes into group 50 before the snapshot, which leaves 01 and 02 for a new group
        // and 03 for an addition.
        for (const char *table : {"01", "02", "03", "04"})
            store.mesaOcupada(QString::fromLatin1(table));
        store.grupo(QStringLiteral("50"), {QStringLiteral("04")});
        QTemporaryDir logs;
        const QString baseline = logs.filePath(QStringLiteral("baseline.json"));
        if (run({QStringLiteral("--snapshot"), baseline}) != 0)
            return -1;
        // Written after the snapshot, so the baseline knows group 50 with table 04 alone and has
        // no group 51.
        if (row.committed && row.addition)
            db.exec(QStringLiteral("INSERT INTO MESAJUNCAO (CDFILIAL, CDLOJA, NRJUNMESA, NRMESA) "
                                   "VALUES ('0001', '01', '50', '03')"));
        else if (row.committed)
            store.grupo(QStringLiteral("51"), {QStringLiteral("01"), QStringLiteral("02")});
        const QString detail = row.addition
            ? QStringLiteral("No agrupamento nº 50 foram adicionadas as mesas nº 03_.")
            : QStringLiteral("Mesas agrupadas: 02_01_");
        // Independent of the write above: 0 leaves it without an entry, 2 repeats the same text.
        for (int i = 0; i < row.entries; ++i)
            db.exec(QStringLiteral("INSERT INTO LOGCONTROLEACESSO (CDFILIAL, CDLOJA, CDCAIXA, "
                                   "CDOPERACAO, DSDETALHE) VALUES ('0001', '01', '003', "
                                   "'AGR_MES', '%1')")
                        .arg(detail));
        AttemptRecord attempt;
        attempt.terminal = 3;
        attempt.attempt = 1;
        attempt.kind = row.addition ? QStringLiteral("add") : QStringLiteral("new");
        // A new group is logged without a number; 51 appears only in the database.
        attempt.group = row.addition ? QStringLiteral("50") : QString();
        attempt.tables = row.addition ? QStringLiteral("03_") : QStringLiteral("02_01_");
        attempt.outcome = QStringLiteral("error");
        attempt.messages = {{0, row.shown}};
        AttemptLog(logs.filePath(QStringLiteral("terminal-3.jsonl"))).result(attempt);
        db.closeAdmin();
        return run({QStringLiteral("--baseline"), baseline, QStringLiteral("--logs"), logs.path()});
    }

    // Returns -1 when the checker does not start or finish within 60 seconds. No case expects -1,
    // so a broken setup cannot pass for a verdict of 0 or 1.
    int run(const QStringList &arguments)
    {
        QProcess checker;
        checker.start(QStringLiteral(STRESS_CHECK), arguments);
        if (!checker.waitForFinished(60000))
            return -1;
        m_output = QString::fromUtf8(checker.readAll());
        return checker.exitCode();
    }

    QString m_output; // what the last check printed
};

TEST_P(UnknownOutcomeCheck, OnlyACommittedWriteWithOneEntryCountsAsASuccess)
{
    // The first and last rows arrange the same data, group 51 with one entry. Told that the
    // outcome is unknown, the checker must exit with 0; told that nothing was written, with 1.
    const CheckCase cases[] = {
        {"a new group that committed, with its one entry", false, true, 1, Unknown, 0},
        {"an addition that committed, with its one entry", true, true, 1, Unknown, 0},
        {"a write that never committed and left nothing", false, false, 0, Unknown, 0},
        {"its entry written twice", false, true, 2, Unknown, 1},
        {"an addition's entry written twice", true, true, 2, Unknown, 1},
        {"an entry for a new group that never committed", false, false, 1, Unknown, 1},
        {"an entry for an addition that never committed", true, false, 1, Unknown, 1},
        {"a committed new group whose entry is missing", false, true, 0, Unknown, 1},
        {"a committed write after an answer that said nothing was written", false, true, 1,
         NotWritten, 1},
    };
    for (const CheckCase &row : cases) {
        SCOPED_TRACE(row.name);
        // EXPECT rather than ASSERT, so the remaining rows still run after a mismatch.
        EXPECT_EQ(check(row), row.exitCode) << m_output.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, UnknownOutcomeCheck, ::testing::ValuesIn(serverEngines()),
                         engineName);

} // namespace
