// What the cashier sees around a group write: refusals that name the tables, tables left out,
// and a committed grouping that is never offered again whatever fails after it.
#include "ScreenFixture.h"
#include "StoreBuilder.h"
#include "client/TfrmJuntarMesa.h"
#include "shared/controls/TBlendedBitBtn.h"
#include "shared/fiscal/AuditOutbox.h"
#include "shared/fiscal/FiscalConnection.h"
#include "shared/fiscal/LogControleAcess.h"
#include "shared/fiscal_ui/FiscalServices.h"

using namespace juntamesa;
using namespace juntamesa::testing;

namespace {

const QString CONF = QStringLiteral("Confirma o agrupamento das mesas?");
// The success names the group written; each case here writes group 1.
const QString TRANSOK = QStringLiteral("Agrupamento realizado com sucesso. Agrupamento nº 1.");

class CommittedWrites : public ScreenTest
{
protected:
    // Selects the tables, then runs what another terminal does meanwhile, then confirms as many
    // times as the cashier would press the button while the screen is open.
    void confirm(const QString &group, const QStringList &tables,
                 const std::function<void()> &meanwhile = {}, int presses = 1)
    {
        for (int i = 0; i < presses; ++i)
            recorder().answerNext(true);
        openScreen(group, [&](TfrmJuntarMesa &form) {
            for (const QString &table : tables) {
                ASSERT_TRUE(form.cdsMesaVen.Locate(QStringLiteral("NRMESA"), table))
                    << table.toStdString();
                click(form.sbtAdicionar);
            }
            if (meanwhile)
                meanwhile();
            for (int i = 0; i < presses && form.isVisible(); ++i)
                click(form.sbtConfirmar);
            m_closed = !form.isVisible();
        });
    }

    int count(const QString &table)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }

    bool m_closed = false;
};

// The group is there when the screen opens and gone, by another terminal, when Sim writes.
TEST_P(CommittedWrites, AnAdditionToAMissingGroupIsRefusedWithItsTables)
{
    StoreBuilder(db()).mesaOcupada(QStringLiteral("01")).grupo(QStringLiteral("99"), {});
    confirm(QStringLiteral("99"), {QStringLiteral("01")},
            [&] { db().exec(QStringLiteral("DELETE FROM JUNCAOMESA WHERE NRJUNMESA = '99'")); });

    ASSERT_EQ(recorder().texts().size(), 2);
    EXPECT_EQ(recorder().texts().first(), CONF);
    EXPECT_TRUE(recorder().texts().last().contains(QStringLiteral(
        "O agrupamento 99 não existe nesta loja; as mesas 01 não foram adicionadas")))
        << recorder().texts().last().toStdString();
    EXPECT_EQ(count(QStringLiteral("MESAJUNCAO")), 0);
    EXPECT_TRUE(recorder().auditEntries().isEmpty());
    EXPECT_FALSE(m_closed) << "the cashier can change the selection";
}

// Another terminal groups table 03 after the screen read it: the rest is written and the
// cashier is told which table stayed out and why; the audit entry names only what was grouped.
TEST_P(CommittedWrites, TablesLeftOutAreToldAfterTheSuccess)
{
    StoreBuilder(db())
        .mesaOcupada(QStringLiteral("01"))
        .mesaOcupada(QStringLiteral("02"))
        .mesaOcupada(QStringLiteral("03"));
    confirm({}, {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")},
            [this] { StoreBuilder(db()).grupo(QStringLiteral("9"), {QStringLiteral("03")}); });

    EXPECT_EQ(recorder().texts(),
              (QStringList {CONF, TRANSOK,
                            QStringLiteral("Mesas não agrupadas: mesa 03: já está no agrupamento "
                                           "9.")}))
        << recorder().texts().join(u'|').toStdString();
    ASSERT_EQ(recorder().auditEntries().size(), 1);
    EXPECT_EQ(recorder().auditEntries().first().last(), QStringLiteral("Mesas agrupadas: 02_01_"));
    EXPECT_TRUE(m_closed);
}

TEST_P(CommittedWrites, ATableNumberHoldingTheSeparatorIsNeverGrouped)
{
    StoreBuilder(db())
        .mesaOcupada(QStringLiteral("1"))
        .mesaOcupada(QStringLiteral("2"))
        .mesaOcupada(QStringLiteral("1_2"));
    const QString why
        = QStringLiteral("mesa 1_2: o número da mesa contém \"_\", que separa as mesas na lista");

    confirm({}, {QStringLiteral("1"), QStringLiteral("1_2")});
    EXPECT_EQ(
        recorder().texts(),
        QStringList {QStringLiteral("Operação bloqueada. Mesas não agrupadas: ") + why + u'.'});
    EXPECT_EQ(count(QStringLiteral("JUNCAOMESA")), 0);

    recorder().clear();
    confirm({}, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1_2")});
    EXPECT_EQ(recorder().texts(),
              (QStringList {CONF, TRANSOK, QStringLiteral("Mesas não agrupadas: ") + why + u'.'}));
    EXPECT_EQ(db().rows(QStringLiteral("SELECT NRMESA FROM MESAJUNCAO ORDER BY NRMESA")),
              (QList<QStringList> {{QStringLiteral("1")}, {QStringLiteral("2")}}));
}

// Whatever fails after the commit (the audit entry here, the seats there: a NULL people count on
// the lead table), the grouping is told as written and the screen closes, so that a second press
// never writes the same selection again.
TEST_P(CommittedWrites, AFailureAfterTheCommitClosesTheScreenAsWritten)
{
    const struct
    {
        const char *fault;
        bool failAudit;
        bool nullPeople;
        QString told;
    } cases[] = {
        {"a failed audit entry kept the screen open", true, false,
         QStringLiteral("O agrupamento 1 está gravado; não é preciso confirmá-lo de novo. "
                        "Pendente: o registro de auditoria não foi gravado")},
        {"a NULL people count kept the screen open", false, true,
         QStringLiteral("não foram renumerados")},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.fault);
        db().exec(QStringLiteral("DELETE FROM MESAJUNCAO"));
        db().exec(QStringLiteral("DELETE FROM JUNCAOMESA"));
        db().exec(QStringLiteral("DELETE FROM VEKPROXCODIGO"));
        db().exec(QStringLiteral("DELETE FROM ITCOMANDAVEN"));
        db().exec(QStringLiteral("DELETE FROM COMANDAVEN"));
        db().exec(QStringLiteral("DELETE FROM VENDAREST"));
        db().exec(QStringLiteral("DELETE FROM MESA"));
        StoreBuilder(db())
            .mesaOcupada(QStringLiteral("01"), 2, {QStringLiteral("01")})
            .mesaOcupada(QStringLiteral("02"), 2, {QStringLiteral("01")});
        if (testCase.nullPeople)
            db().exec(
                QStringLiteral("UPDATE VENDAREST SET NRPESMESAVEN = NULL WHERE NRMESA = '01'"));
        recorder().clear();
        if (testCase.failAudit)
            recorder().failNextAudit();

        confirm({}, {QStringLiteral("01"), QStringLiteral("02")}, {}, 2);

        EXPECT_TRUE(m_closed);
        const QStringList texts = recorder().texts();
        ASSERT_GE(texts.size(), 3) << texts.join(u'|').toStdString();
        EXPECT_TRUE(texts.contains(TRANSOK));
        EXPECT_EQ(texts.count(CONF), 1) << "asked once: the second press never came";
        EXPECT_TRUE(texts.last().contains(testCase.told)) << texts.last().toStdString();
        EXPECT_EQ(count(QStringLiteral("JUNCAOMESA")), 1);
        EXPECT_EQ(recorder().auditEntries().size(), testCase.failAudit ? 0 : 1);
    }
}

// Our fiscal package with a log that cannot take the entry now (PostgreSQL's "cannot connect
// now", a refusal not of the entry itself): the group is written once, the cashier learns that
// the entry waits on this terminal, and the next screen opening writes it, once.
TEST_P(CommittedWrites, ARefusedAuditEntryWaitsAndTheNextOpeningWritesIt)
{
    if (GetParam() == Engine::SQLite)
        GTEST_SKIP() << "a SQLite trigger refuses an entry only for what it holds "
                        "(AnAuditEntryRefusedForWhatItHoldsIsToldAsSetAside)";
    StoreBuilder(db()).mesaOcupada(QStringLiteral("01")).mesaOcupada(QStringLiteral("02"));
    LogControleAcess = &LogControleAcessEntry;
    db().exec(QStringLiteral("CREATE OR REPLACE FUNCTION refuse_log() RETURNS trigger AS $$ "
                             "BEGIN RAISE EXCEPTION 'log recusado' USING ERRCODE = '57P03'; "
                             "END $$ LANGUAGE plpgsql"));
    db().exec(QStringLiteral("CREATE TRIGGER refuse_log BEFORE INSERT ON LOGCONTROLEACESSO "
                             "FOR EACH ROW EXECUTE FUNCTION refuse_log()"));

    confirm({}, {QStringLiteral("01"), QStringLiteral("02")}, {}, 2);

    EXPECT_TRUE(m_closed);
    ASSERT_EQ(recorder().texts().size(), 3) << recorder().texts().join(u'|').toStdString();
    EXPECT_EQ(recorder().texts().at(1), TRANSOK);
    EXPECT_TRUE(recorder().texts().last().contains(
        QStringLiteral("o registro de auditoria ficou guardado neste terminal")));
    EXPECT_EQ(count(QStringLiteral("JUNCAOMESA")), 1);
    EXPECT_EQ(count(QStringLiteral("LOGCONTROLEACESSO")), 0);
    const AuditOutbox outbox(AuditOutbox::directoryFor(db().connectionString()));
    ASSERT_EQ(outbox.pending().size(), 1);

    db().exec(QStringLiteral("DROP TRIGGER refuse_log ON LOGCONTROLEACESSO"));
    openScreen({});
    openScreen({});
    closeFiscalConnection();
    EXPECT_TRUE(outbox.isEmpty());
    EXPECT_EQ(db().rows(QStringLiteral("SELECT L.DSDETALHE FROM LOGCONTROLEACESSO L, JUNCAOMESA J "
                                       "WHERE L.OPERATIONID = J.OPERATIONID")),
              QList<QStringList> {{QStringLiteral("Mesas agrupadas: 02_01_")}})
        << "one entry, carrying the operation id of the group it tells of";
}

// Our fiscal package with a log that refuses the entry for what it holds (a trigger): the group is
// written once, the cashier is told that the database refused the entry and that it will not be
// written, not that it waits; it is set aside with the reason and no opening writes it.
TEST_P(CommittedWrites, AnAuditEntryRefusedForWhatItHoldsIsToldAsSetAside)
{
    StoreBuilder(db()).mesaOcupada(QStringLiteral("01")).mesaOcupada(QStringLiteral("02"));
    LogControleAcess = &LogControleAcessEntry;
    if (GetParam() == Engine::SQLite) {
        db().exec(QStringLiteral("CREATE TRIGGER refuse_log BEFORE INSERT ON LOGCONTROLEACESSO "
                                 "BEGIN SELECT RAISE(ABORT, 'log recusado'); END"));
    } else {
        db().exec(QStringLiteral("CREATE OR REPLACE FUNCTION refuse_log() RETURNS trigger AS $$ "
                                 "BEGIN RAISE EXCEPTION 'log recusado'; END $$ LANGUAGE plpgsql"));
        db().exec(QStringLiteral("CREATE TRIGGER refuse_log BEFORE INSERT ON LOGCONTROLEACESSO "
                                 "FOR EACH ROW EXECUTE FUNCTION refuse_log()"));
    }

    confirm({}, {QStringLiteral("01"), QStringLiteral("02")}, {}, 2);

    EXPECT_TRUE(m_closed);
    const QString told = recorder().texts().last();
    EXPECT_TRUE(told.contains(QStringLiteral("o banco de dados recusou o registro de auditoria")))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("log recusado")));
    EXPECT_TRUE(told.contains(QStringLiteral("não será gravado")));
    EXPECT_FALSE(told.contains(QStringLiteral("assim que o banco de dados responder")));
    EXPECT_EQ(count(QStringLiteral("JUNCAOMESA")), 1);
    const AuditOutbox outbox(AuditOutbox::directoryFor(db().connectionString()));
    EXPECT_TRUE(outbox.isEmpty());
    EXPECT_EQ(outbox.setAsideEntries().size(), 1);

    openScreen({});
    closeFiscalConnection();
    EXPECT_EQ(count(QStringLiteral("LOGCONTROLEACESSO")), 0);
    db().exec(GetParam() == Engine::SQLite
                  ? QStringLiteral("DROP TRIGGER refuse_log")
                  : QStringLiteral("DROP TRIGGER refuse_log ON LOGCONTROLEACESSO"));
}

// Our fiscal package keeps the entry before each write: a refused write drops it, a written one
// clears it once its entry is written. Nothing is left in the outbox either way.
TEST_P(CommittedWrites, OurPackageLeavesNothingInTheOutboxAfterARefusalOrASuccess)
{
    StoreBuilder(db()).mesaOcupada(QStringLiteral("01")).mesaOcupada(QStringLiteral("02"));
    LogControleAcess = &LogControleAcessEntry;
    const AuditOutbox outbox(AuditOutbox::directoryFor(db().connectionString()));

    confirm(QStringLiteral("99"), {QStringLiteral("01")});
    EXPECT_FALSE(m_closed);
    EXPECT_TRUE(outbox.isEmpty()) << "the refused addition's entry was kept";
    EXPECT_EQ(count(QStringLiteral("LOGCONTROLEACESSO")), 0);

    confirm({}, {QStringLiteral("01"), QStringLiteral("02")});
    EXPECT_TRUE(m_closed);
    closeFiscalConnection();
    EXPECT_TRUE(outbox.isEmpty());
    EXPECT_EQ(db().rows(QStringLiteral("SELECT L.DSDETALHE FROM LOGCONTROLEACESSO L, JUNCAOMESA J "
                                       "WHERE L.OPERATIONID = J.OPERATIONID")),
              QList<QStringList> {{QStringLiteral("Mesas agrupadas: 02_01_")}});
}

INSTANTIATE_TEST_SUITE_P(Engines, CommittedWrites, ::testing::ValuesIn(serverEngines()),
                         engineName);

} // namespace
