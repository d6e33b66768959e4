// A group write whose session is cut on the network at its COMMIT: just before the COMMIT
// reaches the server (it rolls back) or just after (it commits, its reply is lost). The write is
// settled by its operation id on a new session: reported written or not written as the database
// holds it. A database that keeps no operation id with its memberships cannot settle an
// addition, so its answer says to check the tables. Either way the database holds the write
// once or not at all. Through the real screen, a confirmation whose outcome stayed unknown is
// found written when the cashier sends the same selection again.
#include "CommitCuttingProxy.h"
#include "DatabaseFixture.h"
#include "ScreenFixture.h"
#include "StoreBuilder.h"
#include "client/TfrmJuntarMesa.h"
#include "db/DbSchema.h"
#include "platform/ConnectionString.h"
#include "server/GroupingOutcome.h"
#include "server/Srv_Dul47152.h"
#include "server/TrdmJuntarMesa.h"
#include "shared/controls/TBlendedBitBtn.h"
#include "shared/fiscal/AuditOutbox.h"
#include "shared/fiscal/FiscalConnection.h"
#include "shared/fiscal/LogControleAcess.h"
#include "shared/fiscal_ui/FiscalServices.h"

#include <QUuid>
#include <optional>

using namespace juntamesa;
using namespace juntamesa::testing;

namespace {

const QString F = QStringLiteral("0001");
const QString L = QStringLiteral("01");

// The connection string with its port replaced by the proxy's, without TLS.
QString throughProxy(const QString &text, int port)
{
    return text.section(QStringLiteral("Port="), 0, 0)
        + QStringLiteral("Port=%1;SSL Mode=disable;").arg(port)
        + text.section(QStringLiteral("Port="), 1).section(u';', 1);
}

int serverPort(const QString &text)
{
    return ConnectionString::parse(text).valueOr(u"Port", QStringLiteral("5432")).toInt();
}

class CutCommit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_db = std::make_unique<TestDatabase>(Engine::PostgreSQL);
        JUNTAMESA_SKIP_UNLESS_AVAILABLE(*m_db);
        StoreBuilder store(*m_db);
        for (const char *table : {"01", "02", "03", "04", "05", "06", "07", "08"})
            store.mesaOcupada(QString::fromLatin1(table));
        store.grupo(QStringLiteral("50"), {QStringLiteral("09"), QStringLiteral("10")});
        const QString text = m_db->connectionString();
        m_proxy = std::make_unique<CommitCuttingProxy>(serverPort(text));
        ASSERT_NE(m_proxy->port(), 0);
        qputenv("JUNTAMESA_CONEXAO", throughProxy(text, m_proxy->port()).toUtf8());
        rdmJuntarMesa = new TrdmJuntarMesa;
        rdmJuntarMesa->adcJuntarMesa.setConnected(true);
    }

    void TearDown() override
    {
        // The server shares one database per run: leave it with our schema whole.
        if (m_restoreSchema)
            createSchema(m_db->admin());
        closeFiscalConnection();
        delete rdmJuntarMesa;
        rdmJuntarMesa = nullptr;
        m_proxy.reset();
        m_db.reset();
    }

    // A database whose memberships keep no operation id (the point-of-sale's own tables), until
    // the test ends: the data module learns it on connecting.
    void dropMembershipOperation()
    {
        m_db->exec(QStringLiteral("ALTER TABLE MESAJUNCAO DROP COLUMN OPERATIONID"));
        m_restoreSchema = true;
        rdmJuntarMesa->adcJuntarMesa.setConnected(false);
        rdmJuntarMesa->adcJuntarMesa.setConnected(true);
    }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<CommitCuttingProxy> m_proxy;
    bool m_restoreSchema = false;
};

using Cut = CommitCuttingProxy::Cut;

// What the terminal is told: the outcome as the database holds it, or that it is unknown.
enum class Answer { Written, NotWritten, Unknown };

struct WriteCase
{
    const char *name; // the fault the row catches
    Cut cut;
    bool addition; // to group 50, else a new group
    bool withoutMembershipOperation; // MESAJUNCAO has no OPERATIONID column
    const char *list;
    const char *tables;
    int members; // of the listed tables in a group afterwards
    int newGroups;
    Answer answer;
};

// The same confirmation sent again, as after a lost answer, writes nothing and reports the
// write the database holds.
void expectSentAgainFindsIt(const WriteCase &row, const QUuid &operation,
                            const GroupingOutcome &first)
{
    const QString list = QString::fromLatin1(row.list);
    GroupingOutcome again;
    const ResultVariant result = row.addition
        ? setInsereMesa(F, L, QStringLiteral("50"), list, operation, &again)
        : setICriaJuncao(F, L, list, operation, &again);
    EXPECT_FALSE(isErrorText(result));
    EXPECT_TRUE(again.alreadyWritten);
    EXPECT_EQ(again.NRJUNMESA, first.NRJUNMESA);
    EXPECT_EQ(again.grouped, first.grouped);
}

TEST_F(CutCommit, TheAnswerIsWhatTheDatabaseHoldsAndNothingIsWrittenTwice)
{
    const WriteCase cases[] = {
        {"new group cut before COMMIT said not written", Cut::BeforeCommitSent, false, false,
         "02_01_", "'01', '02'", 0, 0, Answer::NotWritten},
        {"new group whose reply was lost reported as written", Cut::AfterCommitSent, false, false,
         "04_03_", "'03', '04'", 2, 1, Answer::Written},
        {"addition cut before COMMIT said not written", Cut::BeforeCommitSent, true, false,
         "06_05_", "'05', '06'", 0, 0, Answer::NotWritten},
        {"addition whose reply was lost reported as written", Cut::AfterCommitSent, true, false,
         "06_05_", "'05', '06'", 2, 0, Answer::Written},
        {"addition without the membership column said to be written or lost", Cut::AfterCommitSent,
         true, true, "08_07_", "'07', '08'", 2, 0, Answer::Unknown},
    };
    for (const WriteCase &row : cases) {
        SCOPED_TRACE(row.name);
        if (row.withoutMembershipOperation)
            dropMembershipOperation();
        const int groupsBefore
            = m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM JUNCAOMESA")).toInt();
        const QString list = QString::fromLatin1(row.list);
        GroupingOutcome outcome;
        m_proxy->arm(row.cut);
        const QUuid operation = QUuid::createUuid();
        const ResultVariant result = row.addition
            ? setInsereMesa(F, L, QStringLiteral("50"), list, operation, &outcome)
            : setICriaJuncao(F, L, list, operation, &outcome);
        ASSERT_TRUE(m_proxy->cutDone()) << "the write sent no COMMIT through the proxy";
        const QString text = isErrorText(result) ? std::get<QString>(result) : QString();
        switch (row.answer) {
        case Answer::Written:
            EXPECT_FALSE(isErrorText(result)) << text.toStdString();
            EXPECT_FALSE(outcome.NRJUNMESA.isEmpty());
            EXPECT_EQ(outcome.grouped.size(), 2);
            expectSentAgainFindsIt(row, operation, outcome);
            break;
        case Answer::NotWritten:
            EXPECT_TRUE(text.contains(QStringLiteral("Nada foi gravado"))) << text.toStdString();
            break;
        case Answer::Unknown:
            EXPECT_TRUE(text.contains(QStringLiteral("confira as mesas"))) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("Nada foi gravado"))) << text.toStdString();
            break;
        }
        EXPECT_EQ(
            m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM MESAJUNCAO WHERE NRMESA IN (%1)")
                             .arg(QString::fromLatin1(row.tables)))
                .toInt(),
            row.members);
        EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM JUNCAOMESA")).toInt(),
                  groupsBefore + row.newGroups);
    }
}

// The audit entry kept before a cut write, as the screen keeps it: a write settled as not written
// drops it at once; one settled as written keeps it until it is written, and a terminal that
// never writes it leaves it to the next drain, which writes it once.
TEST_F(CutCommit, TheEntryKeptBeforeACutWriteFollowsWhatTheDatabaseHolds)
{
    const struct
    {
        const char *name;
        Cut cut;
        bool addition;
        const char *list;
        bool committed;
    } cases[] = {
        {"new group cut before COMMIT", Cut::BeforeCommitSent, false, "02_01_", false},
        {"new group whose reply was lost", Cut::AfterCommitSent, false, "04_03_", true},
        {"addition cut before COMMIT", Cut::BeforeCommitSent, true, "06_05_", false},
        {"addition whose reply was lost", Cut::AfterCommitSent, true, "08_07_", true},
    };
    // The terminal's database is reached through the proxy.
    const AuditOutbox outbox(AuditOutbox::directoryFor(qEnvironmentVariable("JUNTAMESA_CONEXAO")));
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const QString list = QString::fromLatin1(row.list);
        const QUuid operation = QUuid::createUuid();
        std::optional<AuditIntent> intent;
        intent.emplace(operation, F, QStringLiteral("001"), QStringLiteral("AGR_MES"),
                       QStringLiteral("0042"), QStringLiteral("João"), 0,
                       QStringLiteral("Agrupamento de mesa."),
                       QStringLiteral("Mesas agrupadas: ") + list, list);
        m_proxy->arm(row.cut);
        const ResultVariant result = row.addition
            ? setInsereMesa(F, L, QStringLiteral("50"), list, operation, nullptr)
            : setICriaJuncao(F, L, list, operation, nullptr);
        ASSERT_EQ(isErrorText(result), !row.committed);
        if (isErrorText(result))
            intent->settle();
        EXPECT_EQ(outbox.pending().size(), row.committed ? 1 : 0);
        intent.reset();
        EXPECT_EQ(drainAuditOutbox(), row.committed ? 1 : 0);
        EXPECT_TRUE(outbox.isEmpty());
        EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM LOGCONTROLEACESSO WHERE "
                                              "OPERATIONID = '%1'")
                                   .arg(operation.toString(QUuid::WithoutBraces)))
                      .toInt(),
                  row.committed ? 1 : 0);
    }
}

// The real screen on PostgreSQL through the proxy, with our fiscal package: the first
// confirmation's COMMIT reaches the server, its reply is lost and the server cannot be reached
// to settle it, so the cashier is told to check the tables.
class ResentConfirmation : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_proxy = std::make_unique<CommitCuttingProxy>(serverPort(db().connectionString()));
        ASSERT_NE(m_proxy->port(), 0);
        qputenv("JUNTAMESA_CONEXAO",
                throughProxy(db().connectionString(), m_proxy->port()).toUtf8());
        LogControleAcess = &LogControleAcessEntry;
    }

    void TearDown() override
    {
        closeFiscalConnection();
        m_proxy.reset();
        ScreenTest::TearDown();
    }

    static void select(TfrmJuntarMesa &form, const QStringList &tables)
    {
        for (const QString &table : tables) {
            ASSERT_TRUE(form.cdsMesaVen.Locate(QStringLiteral("NRMESA"), table))
                << table.toStdString();
            click(form.sbtAdicionar);
        }
    }

    // Confirms with the answer lost and the server out of reach; returns the operation id used.
    QUuid confirmWithTheAnswerLost(TfrmJuntarMesa &form)
    {
        m_proxy->arm(Cut::AfterCommitSent);
        m_proxy->refuseNewSessions(true);
        click(form.sbtConfirmar);
        m_proxy->refuseNewSessions(false);
        EXPECT_TRUE(m_proxy->cutDone()) << "the write sent no COMMIT through the proxy";
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(recorder().texts().last().contains(
            QStringLiteral("confira as mesas antes de tentar de novo")))
            << recorder().texts().last().toStdString();
        return form.m_operationId;
    }

    int count(const QString &sql) { return db().scalar(sql).toInt(); }

    std::unique_ptr<CommitCuttingProxy> m_proxy;
};

TEST_P(ResentConfirmation, TheSameSelectionSentAgainIsFoundWrittenOnce)
{
    StoreBuilder store(db());
    for (const char *table : {"01", "02", "03", "04"})
        store.mesaOcupada(QString::fromLatin1(table));
    store.grupo(QStringLiteral("50"), {QStringLiteral("09"), QStringLiteral("10")});
    const struct
    {
        const char *name;
        QString group; // empty: a new group
        QStringList tables;
        const char *written; // the rows the operation id wrote
    } cases[] = {
        {"a new group",
         {},
         {QStringLiteral("01"), QStringLiteral("02")},
         "SELECT COUNT(*) FROM JUNCAOMESA WHERE OPERATIONID = '%1'"},
        {"an addition",
         QStringLiteral("50"),
         {QStringLiteral("03"), QStringLiteral("04")},
         "SELECT COUNT(*) FROM MESAJUNCAO WHERE NRJUNMESA = '50' AND OPERATIONID = '%1'"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const int groupsBefore = count(QStringLiteral("SELECT COUNT(*) FROM JUNCAOMESA"));
        recorder().clear();
        recorder().answerNext(true);
        recorder().answerNext(true);
        QUuid operation;
        bool closed = false;
        openScreen(row.group, [&](TfrmJuntarMesa &form) {
            select(form, row.tables);
            operation = confirmWithTheAnswerLost(form);
            click(form.sbtConfirmar);
            closed = !form.isVisible();
        });

        EXPECT_TRUE(closed);
        const QStringList texts = recorder().texts();
        ASSERT_EQ(texts.size(), 4) << texts.join(u'|').toStdString();
        EXPECT_TRUE(texts.last().startsWith(QStringLiteral("Agrupamento realizado com sucesso.")))
            << texts.join(u'|').toStdString();
        const QString id = operation.toString(QUuid::WithoutBraces);
        EXPECT_EQ(count(QString::fromLatin1(row.written).arg(id)), row.group.isEmpty() ? 1 : 2);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JUNCAOMESA")),
                  groupsBefore + (row.group.isEmpty() ? 1 : 0));
        closeFiscalConnection();
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOGCONTROLEACESSO WHERE "
                                       "OPERATIONID = '%1'")
                            .arg(id)),
                  1);
        EXPECT_TRUE(
            AuditOutbox(AuditOutbox::directoryFor(qEnvironmentVariable("JUNTAMESA_CONEXAO")))
                .isEmpty());
    }
}

// Another table added after the lost answer is another write: a new operation id, which the data
// service refuses, since the tables sent the first time are grouped now.
TEST_P(ResentConfirmation, AChangedSelectionIsAnotherWrite)
{
    StoreBuilder store(db());
    for (const char *table : {"01", "02", "03"})
        store.mesaOcupada(QString::fromLatin1(table));
    recorder().answerNext(true);
    recorder().answerNext(true);
    QUuid first;
    QUuid second;
    openScreen({}, [&](TfrmJuntarMesa &form) {
        select(form, {QStringLiteral("01"), QStringLiteral("02")});
        first = confirmWithTheAnswerLost(form);
        select(form, {QStringLiteral("03")});
        click(form.sbtConfirmar);
        second = form.m_operationId;
        EXPECT_TRUE(form.isVisible());
    });

    EXPECT_NE(first, second);
    EXPECT_TRUE(recorder().texts().last().contains(QStringLiteral("Agrupamento não gravado")))
        << recorder().texts().last().toStdString();
    EXPECT_EQ(db().rows(QStringLiteral("SELECT OPERATIONID FROM JUNCAOMESA")),
              QList<QStringList> {{first.toString(QUuid::WithoutBraces)}});
}

INSTANTIATE_TEST_SUITE_P(PostgreSQL, ResentConfirmation, ::testing::Values(Engine::PostgreSQL),
                         engineName);

} // namespace
