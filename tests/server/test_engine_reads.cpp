// The reads and commands SQLite answers from its own statements give what Qt's driver gives: the
// same columns, values, value types, rows changed and error texts.
#include "DatabaseFixture.h"
#include "PacketText.h"
#include "StoreBuilder.h"
#include "platform/TDataSetProvider.h"
#include "server/SeatHistory.h"
#include "server/Srv_Dul47152.h"
#include "server/TrdmJuntarMesa.h"

#include <QDir>
#include <QFileInfo>
#include <functional>

using namespace juntamesa;
using namespace juntamesa::testing;

namespace {

// Runs the same reads and commands on SQLite by two paths, the engine's own statements and Qt's
// driver, and fails wherever the answers differ. Tables of named cases hold the reads and writes;
// a test calls a case twice on the engine path, once inside a guard that switches that path off,
// and passes the results to the comparison helpers. The paths share one switch in TDataSetProvider
// and the one connection of rdmJuntarMesa, so calls run one after another. Each test first fills
// the store with edge values, and commands roll back, so that every call meets the same rows.
const QString F = QStringLiteral("0001");
const QString L = QStringLiteral("01");

// Turns the engine's own reads off for as long as it lives.
struct ThroughQt
{
    // The switch is static, so it governs every read made while the guard lives, not just those in
    // its own block. The guard doesn't remember the earlier setting, so two must not overlap: the
    // end of the inner one would turn engine reads on under the outer.
    ThroughQt() { TDataSetProvider::setEngineReads(false); }
    // Being a destructor, this also runs when a call throws, so a failing case can't leave later
    // ones on Qt's driver.
    ~ThroughQt() { TDataSetProvider::setEngineReads(true); }
};

// Spells out what plain text would hide in a failure message: a null QString prints as "QString
// NULL " and an empty one as "QString ". An invalid QVariant has no type name, hence the fallback.
std::string described(const QVariant &value)
{
    return std::string(value.typeName() ? value.typeName() : "invalid")
        + (value.isNull() ? " NULL " : " ") + value.toString().toStdString();
}

// Compares two results from the kind down to the cells. The ASSERT lines return from this function
// alone, so a caller's loop still goes on to its next case.
void expectSameResult(const ResultVariant &engine, const ResultVariant &qt, const char *read)
{
    SCOPED_TRACE(read);
    // Must come first: std::get below throws if the engine's result holds another alternative than
    // Qt's.
    ASSERT_EQ(engine.index(), qt.index());
    if (const QString *text = std::get_if<QString>(&qt)) {
        EXPECT_EQ(std::get<QString>(engine), *text);
        return;
    }
    if (!std::holds_alternative<DataPacket>(qt))
        return;
    const auto &ours = std::get<DataPacket>(engine);
    const auto &theirs = std::get<DataPacket>(qt);
    EXPECT_EQ(ours.fields(), theirs.fields());
    // The loops run to Qt's row count, so unequal counts have to stop here before a missing row is
    // asked for.
    ASSERT_EQ(ours.rowCount(), theirs.rowCount());
    for (int row = 0; row < theirs.rowCount(); ++row) {
        for (int column = 0; column < theirs.columnCount(); ++column) {
            const QVariant &a = ours.value(row, column);
            const QVariant &b = theirs.value(row, column);
            // QVariant's == converts between number types, so an int 2 equals a long long 2; the
            // type ids are compared to catch that. The null flags keep a NULL from passing for a
            // zero or an empty text.
            EXPECT_TRUE(a.typeId() == b.typeId() && a.isNull() == b.isNull() && a == b)
                << "row " << row << " column " << column << ": " << described(a) << " against "
                << described(b);
        }
    }
    // The loop above serves to name the row and column that differ; this asks the packet's own
    // equality as well.
    EXPECT_TRUE(ours == theirs);
}

// Turns a DatabaseError into its message, so a failing statement becomes a result that can be
// compared like any other.
ResultVariant packetOfQuery(const QString &sql)
{
    try {
        AdoQuery query(rdmJuntarMesa->adcJuntarMesa, sql);
        return TDataSetProvider(query).Data();
    } catch (const DatabaseError &error) {
        return error.message();
    }
}

// The call is stored rather than its result, so the same read can be repeated under either setting
// of the switch.
struct Read
{
    const char *name;
    std::function<ResultVariant()> call;
};

// Every read of the data service, and statements whose columns declare no type, so that the
// driver types them by their first row's values, or none.
const Read kReads[] = {
    {"getRetornaMesas", [] { return getRetornaMesas(F, L); }},
    {"getRetornaMesas_other_store", [] { return getRetornaMesas(F, QStringLiteral("99")); }},
    {"getVerificaJuncao", [] { return getVerificaJuncao(F, L, QStringLiteral("12")); }},
    {"getNrJuncao", [] { return getNrJuncao(F, L); }},
    {"getMesas", [] { return getMesas(F, L); }},
    {"getPosicoesMesas", [] { return getPosicoesMesas(F, L, QStringLiteral("12")); }},
    {"getPosicoesPrevia",
     [] { return getPosicoesPrevia(F, L, QStringLiteral("12"), QStringLiteral("03_04_05_06_")); }},
    {"getPosicoesPrevia_lone_surrogate",
     [] { return getPosicoesPrevia(F, L, QStringLiteral("12"), QString(QChar(0xD800))); }},
    {"getDesfazJuncao", [] { return getDesfazJuncao(F, L, QStringLiteral("12")); }},
    {"getRenumeracaoPendente", [] { return getRenumeracaoPendente(F, L); }},
    {"sales_with_expressions",
     [] {
         // The first sort key is 0 for a NULL and 1 otherwise, so a sale without a head count,
         // such as V03, comes first. TIMES therefore starts with a NULL, although later rows hold
         // numbers.
         return packetOfQuery(QStringLiteral(
             "SELECT NRVENDAREST, NRPESMESAVEN, NRPESMESAVEN * 1 AS TIMES, NULL AS NOTHING, "
             "CAST(NRMESA AS BLOB) AS BYTES, DTHRABERMESA, DTHRFECHMESA FROM VENDAREST "
             "ORDER BY NRPESMESAVEN IS NOT NULL, NRVENDAREST"));
     }},
    {"expressions_without_rows",
     [] {
         // With WHERE 0 there is no first row, so TIMES has neither a declared type nor a value to
         // take one from.
         return packetOfQuery(
             QStringLiteral("SELECT NRPESMESAVEN * 1 AS TIMES, NRMESA FROM VENDAREST WHERE 0"));
     }},
    {"till_movements",
     [] { return packetOfQuery(QStringLiteral("SELECT M.* FROM MOVCAIXAMOB M ORDER BY 1")); }},
    {"statement_error", [] { return packetOfQuery(QStringLiteral("SELECT NOSUCH FROM MESA")); }},
};

class EngineReads : public DataServiceTest
{
protected:
    // Windows-1252 accents, empty and NULL texts, bytes that are not UTF-8, the largest and
    // smallest numbers, a fraction and a word where the schema wants an integer.
    void arrangeEdgeValues()
    {
        // The rows must exist before the script below runs: an UPDATE that matches nothing is no
        // error in SQLite, so an edge value would silently go missing.
        StoreBuilder(db())
            .loja(QStringLiteral("13"))
            .mesaOcupada(QStringLiteral("01"), 2, {QStringLiteral("1"), QStringLiteral("2"), {}})
            .mesaOcupada(QStringLiteral("02"), 3, {QStringLiteral("1")})
            .mesaOcupada(QStringLiteral("03"))
            .mesaOcupada(QStringLiteral("04"))
            .mesaOcupada(QStringLiteral("05"))
            .mesaOcupada(QStringLiteral("06"))
            .mesaOcupada(QStringLiteral("13"))
            .grupo(QStringLiteral("12"), {QStringLiteral("01"), QStringLiteral("02")})
            .adiantamento(QStringLiteral("V03"));
        // Casting a blob to TEXT keeps its bytes as they are, which is how invalid UTF-8 gets into
        // a name. char(65533) stores a genuine U+FFFD, the character decoders put in place of bad
        // bytes, so both origins are covered. 2147483648 is one more than a signed 32-bit integer
        // holds, and the two long head counts are the limits of a signed 64-bit one.
        db().execScript({
            QStringLiteral(
                "UPDATE MESA SET NMMESA = 'São João – Varanda ÀÉÎõü€' WHERE NRMESA = '01'"),
            QStringLiteral("UPDATE MESA SET NMMESA = '' WHERE NRMESA = '02'"),
            QStringLiteral("UPDATE MESA SET NMMESA = NULL WHERE NRMESA = '03'"),
            QStringLiteral(
                "UPDATE MESA SET NMMESA = CAST(X'4D657361E9' AS TEXT) WHERE NRMESA = '04'"),
            QStringLiteral("UPDATE MESA SET NMMESA = CAST(X'80FF41' AS TEXT) WHERE NRMESA = '05'"),
            QStringLiteral("UPDATE MESA SET NMMESA = 'Mesa ' || char(65533) WHERE NRMESA = '06'"),
            QStringLiteral("UPDATE VENDAREST SET NRPESMESAVEN = 9223372036854775807 WHERE "
                           "NRVENDAREST = 'V01'"),
            QStringLiteral("UPDATE VENDAREST SET NRPESMESAVEN = -9223372036854775808 WHERE "
                           "NRVENDAREST = 'V02'"),
            QStringLiteral("UPDATE VENDAREST SET NRPESMESAVEN = NULL WHERE NRVENDAREST = 'V03'"),
            QStringLiteral("UPDATE VENDAREST SET NRPESMESAVEN = 2.5 WHERE NRVENDAREST = 'V04'"),
            QStringLiteral(
                "UPDATE VENDAREST SET NRPESMESAVEN = 'muitos' WHERE NRVENDAREST = 'V05'"),
            QStringLiteral("UPDATE VENDAREST SET NRPESMESAVEN = 0 WHERE NRVENDAREST = 'V06'"),
            QStringLiteral("UPDATE ITCOMANDAVEN SET NRLUGARMESA = NULL WHERE NRPRODCOMVEN = '3'"),
            QStringLiteral(
                "UPDATE MOVCAIXAMOB SET VRMOVIMENTO = 99999999999.99, NRSEQMOVMOB = 2147483648"),
            QStringLiteral("INSERT INTO MOVCAIXAMOB (CDFILIAL, NRVENDAREST, VRMOVIMENTO) "
                           "VALUES ('0001', 'V04', 1e300)"),
            QStringLiteral("INSERT INTO MESARENUMJUNCAO (CDFILIAL, CDLOJA, NRJUNMESA, NRMESA, "
                           "IDOPERACAO) VALUES ('0001', '01', '12', '01', 'op')"),
            QStringLiteral("INSERT INTO HISTLUGARMESA (CDFILIAL, CDLOJA, NRJUNMESA, NRMESA, "
                           "NRVENDAREST, NRPRODCOMVEN, NRLUGARANT, NRLUGARNOVO, IDTIPOHIST, "
                           "IDOPERACAO) VALUES ('0001', '01', '12', '01', 'V01', '1', '1', '2', "
                           "'J', 'op')"),
        });
    }
};

TEST_P(EngineReads, EveryReadGivesWhatQtsDriverGives)
{
    arrangeEdgeValues();
    for (const Read &read : kReads) {
        const ResultVariant engine = read.call();
        const ResultVariant again = read.call(); // from the statement prepared by the first
        ResultVariant qt;
        {
            // The inner block ends the guard before the next read, which has to start on the
            // engine path again.
            ThroughQt throughQt;
            qt = read.call();
        }
        expectSameResult(engine, qt, read.name);
        expectSameResult(again, qt, read.name);
    }
}

TEST_P(EngineReads, AdvancePaymentsAreFoundAsQtsDriverFindsThem)
{
    arrangeEdgeValues();
    const QByteArray tables[] = {"03", "04", "05", "01", "\xE9", ""};
    for (const QByteArray &table : tables) {
        // Taken before the guard is made; the guard then lasts to the end of this pass, so the
        // next table starts on the engine path.
        const bool engine = getAdiantamento("0001", "01", table);
        ThroughQt throughQt;
        EXPECT_EQ(engine, getAdiantamento("0001", "01", table)) << table.toStdString();
    }
    // Fixed answers, since the loop would also pass if both paths were wrong in the same way. The
    // advance was stored for sale V03, and table 05 has none.
    EXPECT_TRUE(getAdiantamento("0001", "01", "03"));
    EXPECT_FALSE(getAdiantamento("0001", "01", "05"));
}

// SQLite keeps a file whose statements are not finalized open after closing it.
TEST_P(EngineReads, ClosingTheConnectionLetsGoOfTheFile)
{
    arrangeEdgeValues();
    // Fills the connection with prepared statements, the very thing that closing has to finalize.
    for (const Read &read : kReads)
        read.call();
    EXPECT_TRUE(getAdiantamento("0001", "01", "03"));
    // Takes what follows the last equals sign, so the file's path must end the connection string.
    // It is made canonical because the links under /proc show resolved paths.
    const QString file = QFileInfo(db().connectionString().section(u'=', -1)).canonicalFilePath();
    // The fixture's own connection has to go too, or its descriptor could be found below.
    db().closeAdmin();
    rdmJuntarMesa->adcJuntarMesa.setConnected(false);

    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo &descriptor : descriptors.entryInfoList(QDir::System | QDir::Files)) {
        // A prefix test also catches files SQLite names after the database, such as its -wal and
        // -journal.
        EXPECT_FALSE(descriptor.symLinkTarget().startsWith(file))
            << descriptor.symLinkTarget().toStdString();
    }

    // After reopening, reads must work with statements prepared anew.
    rdmJuntarMesa->adcJuntarMesa.setConnected(true);
    EXPECT_EQ(columnOf(packetOf(getMesas(F, L)), QStringLiteral("NRMESA")),
              (QStringList {QStringLiteral("01"), QStringLiteral("02")}));
}

// A read that runs past the wait limit is ended by the watchdog with the text Qt's driver gives,
// and the next read works.
TEST_P(EngineReads, AReadPastTheLimitEndsWithTheSameText)
{
    arrangeEdgeValues();
    qputenv("JUNTAMESA_CONEXAO",
            (db().connectionString() + QStringLiteral(";Command Timeout=1")).toUtf8());
    // The limit travels in the connection string, so the session is closed and opened again for it
    // to count.
    rdmJuntarMesa->adcJuntarMesa.setConnected(false);
    rdmJuntarMesa->adcJuntarMesa.setConnected(true);
    // The recursion has no end condition, and COUNT(*) gives no row until its input ends, so only
    // an interruption can finish this statement.
    const Read endless {"endless", [] {
                            return packetOfQuery(QStringLiteral(
                                "WITH RECURSIVE N(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM N) "
                                "SELECT COUNT(*) FROM N"));
                        }};
    const ResultVariant engine = endless.call();
    ResultVariant qt;
    {
        ThroughQt throughQt;
        qt = endless.call();
    }
    // Checked before std::get, which would throw on a packet. The text itself is then checked,
    // since both paths could agree on some unrelated error.
    ASSERT_TRUE(isErrorText(engine));
    EXPECT_TRUE(std::get<QString>(engine).startsWith(
        QStringLiteral("Outro terminal está segurando estas mesas")))
        << std::get<QString>(engine).toStdString();
    EXPECT_TRUE(std::get<QString>(engine).contains(QStringLiteral("limite de 1 s")));
    expectSameResult(engine, qt, endless.name);
    EXPECT_EQ(columnOf(packetOf(getMesas(F, L)), QStringLiteral("NRMESA")),
              (QStringList {QStringLiteral("01"), QStringLiteral("02")}));
}

struct Write
{
    const char *name;
    const char *sql;
    // Names are given without the colon they carry in the SQL.
    std::vector<std::pair<QString, QVariant>> parameters;
};

struct Written
{
    QString answer; // the rows changed, or the error's text
    ResultVariant after;
};

// What a command answers and the tables it touches after it, read inside its transaction, which
// is then rolled back.
Written written(const Write &write)
{
    AdoConnection &connection = rdmJuntarMesa->adcJuntarMesa;
    // Each call undoes its changes, so the engine's two runs and Qt's start from the same rows and
    // their answers can be compared.
    connection.beginTrans();
    QString answer;
    try {
        AdoCommand command(connection, QString::fromUtf8(write.sql));
        for (const auto &[name, value] : write.parameters)
            command.setParameter(name, value);
        answer = QString::number(command.execute());
    } catch (const DatabaseError &error) {
        answer = error.message();
    }
    // Read before the rollback, and by the same path as the command, since a caller's guard spans
    // the whole function. After a failed command it shows whether anything was changed all the
    // same.
    const ResultVariant after = packetOfQuery(QStringLiteral(
        "SELECT 'mesa', NRMESA, NMMESA FROM MESA UNION ALL SELECT 'venda', NRVENDAREST, "
        "NRPESMESAVEN FROM VENDAREST UNION ALL SELECT 'grupo', NRJUNMESA, NRMESA FROM MESAJUNCAO "
        "ORDER BY 1, 2"));
    connection.rollbackTrans();
    return {answer, after};
}

void expectSameWrite(const Written &engine, const Written &qt, const char *write)
{
    EXPECT_EQ(engine.answer, qt.answer) << write;
    expectSameResult(engine.after, qt.after, write);
}

// The last test picks the first two rows by index, so several_rows and no_row must keep their
// places. duplicate_key repeats a membership arrangeEdgeValues already stored, table 01 in group
// 12, while missing_group names a group it never creates.
const Write kWrites[] = {
    {"several_rows",
     "UPDATE VENDAREST SET NRPESMESAVEN = :P_N WHERE NRVENDAREST IN ('V01', 'V02')",
     {{QStringLiteral("P_N"), 7}}},
    {"no_row",
     "UPDATE MESA SET NMMESA = :P_NOME WHERE NRMESA = :P_NRMESA",
     {{QStringLiteral("P_NOME"), QStringLiteral("x")},
      {QStringLiteral("P_NRMESA"), QStringLiteral("99")}}},
    {"accents_and_a_parameter_used_twice",
     "UPDATE MESA SET NMMESA = :P_NOME || :P_NOME WHERE NRMESA = '01'",
     {{QStringLiteral("P_NOME"), QStringLiteral("São João – Varanda €")}}},
    {"parameter_never_set", "UPDATE MESA SET NMMESA = :P_NOME WHERE NRMESA = '02'", {}},
    {"null_and_numbers",
     "UPDATE VENDAREST SET NRPESMESAVEN = :P_N, NRMESA = NRMESA WHERE NRVENDAREST = :P_V",
     {{QStringLiteral("P_N"), QVariant(QMetaType::fromType<QString>())},
      {QStringLiteral("P_V"), QStringLiteral("V03")}}},
    {"insert",
     "INSERT INTO MESAJUNCAO (CDFILIAL, CDLOJA, NRJUNMESA, NRMESA) VALUES "
     "('0001', '01', '12', '06')",
     {}},
    {"duplicate_key",
     "INSERT INTO MESAJUNCAO (CDFILIAL, CDLOJA, NRJUNMESA, NRMESA) VALUES "
     "('0001', '01', '12', '01')",
     {}},
    {"missing_group",
     "INSERT INTO MESAJUNCAO (CDFILIAL, CDLOJA, NRJUNMESA, NRMESA) VALUES "
     "('0001', '01', '77', '06')",
     {}},
    {"statement_error", "UPDATE NOSUCH SET X = 1", {}},
    {"two_statements", "UPDATE MESA SET NMMESA = 'a'; UPDATE MESA SET NMMESA = 'b'", {}},
};

TEST_P(EngineReads, EveryCommandChangesWhatQtsDriverChanges)
{
    arrangeEdgeValues();
    for (const Write &write : kWrites) {
        const Written engine = written(write);
        const Written again = written(write);
        Written qt;
        {
            ThroughQt throughQt;
            qt = written(write);
        }
        expectSameWrite(engine, qt, write.name);
        expectSameWrite(again, qt, write.name);
    }
    // Absolute counts, so that equal but wrong answers fail: the first command names two existing
    // sales, V01 and V02, and the second a table 99 that isn't in the store.
    EXPECT_EQ(written(kWrites[0]).answer, QStringLiteral("2"));
    EXPECT_EQ(written(kWrites[1]).answer, QStringLiteral("0"));
}

// SQLite alone, as the engine path under test is the one SQLite answers from its own statements.
INSTANTIATE_TEST_SUITE_P(Engines, EngineReads, ::testing::Values(Engine::SQLite), engineName);

} // namespace
