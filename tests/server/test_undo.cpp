// The seat writes of a grouping, their history and marks, the finishing of an unfinished
// renumbering, and the undo, on every engine.
#include "DatabaseFixture.h"
#include "PacketText.h"
#include "StoreBuilder.h"
#include "seats/GroupRenumbering.h"
#include "server/SeatHistory.h"
#include "server/Srv_Dul47152.h"
#include "server/TrdmJuntarMesa.h"
#include "server/UndoPlan.h"
#include "shared/fiscal/AuditOutbox.h"
#include "shared/fiscal/FiscalConnection.h"
#include "shared/fiscal/LogControleAcess.h"
#include "shared/fiscal/TerminalStore.h"

#include <QScopeGuard>
#include <functional>
#include <string_view>

using namespace juntamesa;
using namespace juntamesa::testing;

namespace {

// Runs a grouping of tables through its whole life against a real database: the group is stored,
// its seats are renumbered, and it is then undone or loses tables one at a time. Most tests start
// from the same party of three and call the server functions directly, then check the tables
// themselves, because the rows left behind are the contract. Two records link the steps: the seat
// history, from which an undo learns the old seats, and the renumbering marks, which tell finished
// groups from pending ones. Refusals are checked the same way, by showing that no row or seat
// changed.
const QString F = QStringLiteral("0001");
const QString L = QStringLiteral("01");
const QString G = QStringLiteral("12");

// Each test is repeated for every engine in the list at the end of the file. A test that loops
// over several cases keeps one database for all of them, so each loop must either reset the rows
// or rely on the order of its cases.
class Undo : public DataServiceTest
{
protected:
    // Group 12 of 01 (4 people, seats 01 and 02), 02 (seats 01, 01, 02) and 03 (01), written
    // without its renumbering, as a terminal that stopped after the grouping leaves it.
    void partyWithoutRenumbering()
    {
        // Only the group rows are added here, with no history and no marks, so the three tables
        // count as pending until renumberAll or the finisher runs.
        StoreBuilder(db()).partyOfThree().grupo(
            G, {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")});
    }

    QStringList seats() { return itemSeats(db()); }

    QString seat(const QString &sale, const QString &item) { return itemSeat(db(), sale, item); }

    // The table name is pasted into the SQL text, so pass only fixed names. The count comes back
    // as text and is compared with strings such as "3".
    QString count(const QString &table)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
    }

    // Reads the current positions and writes from them in one go, so no item can differ from the
    // read and none should be kept. A test that needs a stale read must call writeRenumbering
    // itself with a packet fetched earlier.
    RenumberingOutcome renumberAll()
    {
        return writeRenumbering(F, L, G, packetOf(getPosicoesMesas(F, L, G)),
                                {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")},
                                GroupingPath::NewGroup, QStringLiteral("op-1"));
    }
};

// Both lists hold one text per item in the form sale/item=seat, such as V02/3=02 before and
// V02/3=06 after. They cover the whole party, so comparing them with seats() also catches an item
// that moved when it should not have.
const QStringList Before = partyOfThreeSeats();
const QStringList After = partyOfThreeRenumbered();

TEST_P(Undo, OneGroupingsSeatsAreWrittenWithTheirHistoryAndMarks)
{
    partyWithoutRenumbering();
    // Table 01 has 4 people, so 02 goes on from 05: its seats 01, 01, 02 become 05, 05, 06. Items
    // sharing a seat still share one afterwards. Table 03 follows with 01 becoming 07.
    const RenumberingOutcome outcome = renumberAll();
    ASSERT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
    EXPECT_TRUE(outcome.kept.isEmpty());
    EXPECT_EQ(seats(), After);
    // Table 01 has no row because its seats did not change; history is written per moved item.
    // Sorting by sale and item makes the comparison independent of the order in which rows were
    // written. Type J marks rows written by a grouping, and op-1 is the operation given in
    // renumberAll.
    EXPECT_EQ(db().rows(QStringLiteral(
                  "SELECT NRJUNMESA, NRMESA, NRVENDAREST, NRPRODCOMVEN, NRLUGARANT, NRLUGARNOVO, "
                  "IDTIPOHIST, IDOPERACAO FROM HISTLUGARMESA ORDER BY NRVENDAREST, NRPRODCOMVEN")),
              (QList<QStringList> {{G, QStringLiteral("02"), QStringLiteral("V02"),
                                    QStringLiteral("1"), QStringLiteral("01"), QStringLiteral("05"),
                                    QStringLiteral("J"), QStringLiteral("op-1")},
                                   {G, QStringLiteral("02"), QStringLiteral("V02"),
                                    QStringLiteral("2"), QStringLiteral("01"), QStringLiteral("05"),
                                    QStringLiteral("J"), QStringLiteral("op-1")},
                                   {G, QStringLiteral("02"), QStringLiteral("V02"),
                                    QStringLiteral("3"), QStringLiteral("02"), QStringLiteral("06"),
                                    QStringLiteral("J"), QStringLiteral("op-1")},
                                   {G, QStringLiteral("03"), QStringLiteral("V03"),
                                    QStringLiteral("1"), QStringLiteral("01"), QStringLiteral("07"),
                                    QStringLiteral("J"), QStringLiteral("op-1")}}));
    // Marks are per table, not per moved item: 01 gets one although it has no history. Without
    // that mark the lead table would keep the group on the pending list.
    EXPECT_EQ(count(QStringLiteral("MESARENUMJUNCAO")), QStringLiteral("3"));
    EXPECT_TRUE(packetOf(getRenumeracaoPendente(F, L)).isEmpty());
    // A second run (another terminal finishing the same grouping) writes nothing.
    const RenumberingOutcome again = renumberAll();
    EXPECT_TRUE(again.error.isEmpty());
    EXPECT_EQ(seats(), After);
    // Still the four rows of the first run. A repeated renumbering that moved 05 onwards again
    // would add rows here and would leave an undo with the wrong old seats.
    EXPECT_EQ(count(QStringLiteral("HISTLUGARMESA")), QStringLiteral("4"));
}

TEST_P(Undo, AnItemChangedSinceTheReadKeepsItsSeatAndIsReported)
{
    partyWithoutRenumbering();
    // The read must come before the update below. The packet then says seat 02 for item 3 while
    // the database says 09, which is the conflict that the write has to notice.
    const DataPacket read = packetOf(getPosicoesMesas(F, L, G));
    db().exec(QStringLiteral("UPDATE ITCOMANDAVEN SET NRLUGARMESA = '09' WHERE NRVENDAREST = 'V02' "
                             "AND NRPRODCOMVEN = '3'"));
    // The lead table is left out of the list and the path is an addition, so this also covers a
    // renumbering that writes only some of the group's tables.
    const RenumberingOutcome outcome
        = writeRenumbering(F, L, G, read, {QStringLiteral("02"), QStringLiteral("03")},
                           GroupingPath::Addition, QStringLiteral("op-1"));
    ASSERT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
    // A conflict is not an error: the outcome has no error text, the item is listed in kept, and
    // the remaining items are written.
    ASSERT_EQ(outcome.kept.size(), 1);
    EXPECT_EQ(outcome.kept.first().NRPRODCOMVEN, QStringLiteral("3"));
    EXPECT_EQ(seat(QStringLiteral("V02"), QStringLiteral("3")), QStringLiteral("09"));
    EXPECT_EQ(seat(QStringLiteral("V02"), QStringLiteral("1")), QStringLiteral("05"));
    // Three rows instead of four: items 1 and 2 of V02 and item 1 of V03. The kept item gets no
    // history, so a later undo has no move of it to reverse.
    EXPECT_EQ(count(QStringLiteral("HISTLUGARMESA")), QStringLiteral("3"));
}

TEST_P(Undo, AGroupingWrittenWithoutItsRenumberingIsFinishedForItsStore)
{
    partyWithoutRenumbering();
    // Pending tables are listed one row each, the lead included, because none of them has a mark
    // yet.
    EXPECT_EQ(columnsOf(packetOf(getRenumeracaoPendente(F, L)), {QStringLiteral("NRMESA")}),
              (QList<QStringList> {
                  {QStringLiteral("01")}, {QStringLiteral("02")}, {QStringLiteral("03")}}));
    const PendingOutcome outcome = finishPendingRenumberings(F, L);
    EXPECT_EQ(outcome.groups, QStringList {G});
    EXPECT_TRUE(outcome.errors.isEmpty()) << outcome.errors.join(u'\n').toStdString();
    EXPECT_EQ(seats(), After);
    // The first run left marks behind, so a second finds nothing to do. This makes it harmless for
    // the finisher to be called repeatedly.
    EXPECT_TRUE(finishPendingRenumberings(F, L).groups.isEmpty());
}

// The demo's case: 05 joins group 7 (11 with 3 people on seat 01, 12 on 04) and the renumbering
// is left to the finisher. 05 is the lowest table but joined last: it continues after 04.
TEST_P(Undo, ALowerTableAddedLaterIsFinishedAfterTheSeatsAlreadyUsed)
{
    // Table 11 has 3 people, so seat 04 of table 12 is already where a renumbering would put it.
    // The first finishing therefore marks both tables without changing the seats seen at the end.
    StoreBuilder(db())
        .mesaOcupada(QStringLiteral("11"), 3, {QStringLiteral("01")})
        .mesaOcupada(QStringLiteral("12"), 2, {QStringLiteral("04")})
        .mesaOcupada(QStringLiteral("05"), 4, {QStringLiteral("01")})
        .grupo(QStringLiteral("7"), {QStringLiteral("11"), QStringLiteral("12")});
    // Must run before 05 joins. Once 11 and 12 are marked, only 05 is pending, and the second
    // finishing has to respect seats already given out instead of numbering the whole group
    // afresh.
    ASSERT_EQ(finishPendingRenumberings(F, L).groups, QStringList {QStringLiteral("7")});
    // The table list is one string in which each number is followed by an underscore, even when
    // there is only one.
    ASSERT_TRUE(succeeded(setInsereMesa(F, L, QStringLiteral("7"), QStringLiteral("05_"))));

    EXPECT_EQ(finishPendingRenumberings(F, L).groups, QStringList {QStringLiteral("7")});
    // The list is sorted by sale, not by joining order, so V05 comes first although its seat 05 is
    // the highest.
    EXPECT_EQ(seats(),
              (QStringList {QStringLiteral("V05/1=05"), QStringLiteral("V11/1=01"),
                            QStringLiteral("V12/1=04")}));
}

TEST_P(Undo, RestoresEverySeatAndFreesTheTables)
{
    partyWithoutRenumbering();
    ASSERT_TRUE(renumberAll().error.isEmpty());
    // The preview is read before the undo, since it is built from the group that the undo deletes.
    // Its five rows are one for 01, which has no item to move, plus the four moved items.
    const DataPacket previa = packetOf(getDesfazJuncao(F, L, G));
    EXPECT_EQ(previa.rowCount(), 5) << "01 without changes, three items of 02, one of 03";

    const ResultVariant result = setDesfazJuncao(F, L, G);
    ASSERT_TRUE(isDataPacket(result)) << std::get<QString>(result).toStdString();
    // The items returned by an undo are those it left alone, so an empty list means that every
    // moved item got its old seat back.
    EXPECT_TRUE(undoItemsOf(std::get<DataPacket>(result)).isEmpty());
    EXPECT_EQ(undoTablesOf(std::get<DataPacket>(result)),
              (QStringList {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")}));
    EXPECT_EQ(seats(), Before);
    EXPECT_EQ(count(QStringLiteral("JUNCAOMESA")), QStringLiteral("0"));
    EXPECT_EQ(count(QStringLiteral("MESAJUNCAO")), QStringLiteral("0"));
    EXPECT_EQ(count(QStringLiteral("MESARENUMJUNCAO")), QStringLiteral("0"));
    // The undo adds its own rows of type D, one per item moved back, and the history outlives the
    // group rows deleted above.
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT COUNT(*) FROM HISTLUGARMESA WHERE IDTIPOHIST = 'D'")),
        QStringLiteral("4"));
    // Every table can be grouped again.
    EXPECT_EQ(packetOf(getRetornaMesas(F, L)).rowCount(), 3);
}

TEST_P(Undo, AnItemMovedSinceTheGroupingKeepsItsSeatAndIsNamed)
{
    partyWithoutRenumbering();
    ASSERT_TRUE(renumberAll().error.isEmpty());
    // The grouping put this item on 07. With 08 in the database the seat no longer matches what
    // the history says was given, so restoring 01 would overwrite a later change made by someone
    // else.
    db().exec(QStringLiteral("UPDATE ITCOMANDAVEN SET NRLUGARMESA = '08' WHERE NRVENDAREST = 'V03' "
                             "AND NRPRODCOMVEN = '1'"));

    const ResultVariant result = setDesfazJuncao(F, L, G);
    ASSERT_TRUE(isDataPacket(result)) << std::get<QString>(result).toStdString();
    const QList<UndoItem> kept = undoItemsOf(std::get<DataPacket>(result));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.first().situation, UndoSituation::MovedSince);
    EXPECT_EQ(kept.first().change.NRMESA, QStringLiteral("03"));
    EXPECT_EQ(kept.first().change.NRVENDAREST, QStringLiteral("V03"));
    // The moved item holds back only itself: item 3 of V02 still returns from 06 to 02, and the
    // group is still dissolved.
    EXPECT_EQ(seat(QStringLiteral("V03"), QStringLiteral("1")), QStringLiteral("08"));
    EXPECT_EQ(seat(QStringLiteral("V02"), QStringLiteral("3")), QStringLiteral("02"));
    EXPECT_EQ(count(QStringLiteral("JUNCAOMESA")), QStringLiteral("0"));
}

// After the grouping (02's items 01, 01, 02 became 05, 05, 06; 03's 01 became 07), table 02
// orders item 4 on seat 07, which the grouping never gave it, and item 5 on seat 05, which it
// did; then 03's sale is closed and its table freed.
TEST_P(Undo, LaterOrdersFollowTheTablesMappingAndAClosedSaleIsLeftAlone)
{
    partyWithoutRenumbering();
    ASSERT_TRUE(renumberAll().error.isEmpty());
    // Neither item has a history row, as both were added after the renumbering. Their seats can
    // only be judged by the pairs known for table 02: 05 came from 01, and 06 came from 02. Seat
    // 07 was given to table 03, so for table 02 it has no old seat.
    StoreBuilder(db())
        .item(QStringLiteral("C02"), QStringLiteral("4"), QStringLiteral("V02"),
              QStringLiteral("07"))
        .item(QStringLiteral("C02"), QStringLiteral("5"), QStringLiteral("V02"),
              QStringLiteral("05"));
    // The closing time on the sale and the freed status on the table are set separately, so both
    // are needed to imitate a bill that was closed and whose table was released.
    db().exec(QStringLiteral("UPDATE VENDAREST SET DTHRFECHMESA = '2026-12-18 21:00:00' WHERE "
                             "NRVENDAREST = 'V03'"));
    db().exec(QStringLiteral("UPDATE MESA SET IDSTMESAAUX = 'L' WHERE NRMESA = '03'"));
    const QStringList columns {QStringLiteral("NRMESA"), QStringLiteral("NRPRODCOMVEN"),
                               QStringLiteral("NRLUGARMESA"), QStringLiteral("NRLUGARMESAnovo"),
                               QStringLiteral("IDSITUACAO")};
    // Builds one expected row; the arguments must follow the order of the columns list above,
    // because rows are compared position by position.
    const auto row = [](const char *table, const char *item, const char *now, const char *after,
                        const char *situation) {
        return QStringList {QString::fromLatin1(table), QString::fromLatin1(item),
                            QString::fromLatin1(now), QString::fromLatin1(after),
                            QString::fromLatin1(situation)};
    };
    // Traces each outcome: R gives the old seat back, N keeps a seat that the table's mapping does
    // not know, and F leaves a closed sale alone. For N and F the new seat equals the current one.
    // Table 01 appears with empty item fields because it has nothing to move but still belongs to
    // the group.
    const QList<QStringList> plan {
        row("01", "", "", "", ""),       row("02", "1", "05", "01", "R"),
        row("02", "2", "05", "01", "R"), row("02", "3", "06", "02", "R"),
        row("02", "4", "07", "07", "N"), row("02", "5", "05", "01", "R"),
        row("03", "1", "07", "07", "F"),
    };
    EXPECT_EQ(columnsOf(packetOf(getDesfazJuncao(F, L, G)), columns), plan);

    const ResultVariant result = setDesfazJuncao(F, L, G);
    ASSERT_TRUE(isDataPacket(result)) << std::get<QString>(result).toStdString();
    const QList<UndoItem> left = undoItemsOf(std::get<DataPacket>(result));
    // Only the exceptions produce a notice. The kept item is named with its seat, while the closed
    // sale gets a single sentence for the whole table.
    EXPECT_EQ(undoNotices(left),
              (QStringList {QStringLiteral("Mesa 02, item 4: lugar 07 mantido."),
                            QStringLiteral("A venda da mesa 03 já foi fechada; seus lugares não "
                                           "foram alterados.")}));
    EXPECT_EQ(seats(),
              (QStringList {QStringLiteral("V01/1=01"), QStringLiteral("V01/2=02"),
                            QStringLiteral("V02/1=01"), QStringLiteral("V02/2=01"),
                            QStringLiteral("V02/3=02"), QStringLiteral("V02/4=07"),
                            QStringLiteral("V02/5=01"), QStringLiteral("V03/1=07")}));
    // The closed sale's history stays as the grouping wrote it, with no undo row beside it.
    EXPECT_EQ(
        db().rows(QStringLiteral("SELECT IDTIPOHIST, NRLUGARANT, NRLUGARNOVO FROM "
                                 "HISTLUGARMESA WHERE NRVENDAREST = 'V03'")),
        (QList<QStringList> {{QStringLiteral("J"), QStringLiteral("01"), QStringLiteral("07")}}));
    // Item 5 has an undo row although the grouping never wrote one for it, since its seat did
    // change from 05 to 01. Item 4 kept its seat and has none.
    EXPECT_EQ(
        db().rows(QStringLiteral("SELECT NRPRODCOMVEN, NRLUGARANT, NRLUGARNOVO FROM "
                                 "HISTLUGARMESA WHERE IDTIPOHIST = 'D' ORDER BY "
                                 "NRPRODCOMVEN")),
        (QList<QStringList> {{QStringLiteral("1"), QStringLiteral("05"), QStringLiteral("01")},
                             {QStringLiteral("2"), QStringLiteral("05"), QStringLiteral("01")},
                             {QStringLiteral("3"), QStringLiteral("06"), QStringLiteral("02")},
                             {QStringLiteral("5"), QStringLiteral("05"), QStringLiteral("01")}}));
    // Items that keep their seats do not hold the group together: the membership rows are gone
    // even though item 4 and the closed sale were left as they were.
    EXPECT_EQ(count(QStringLiteral("MESAJUNCAO")), QStringLiteral("0"));
}

// One refused undo: the group asked for, the status given to lead table 01 beforehand, and a part
// of the message that must come back.
struct Refusal
{
    const char *name;
    const char *group;
    const char *leadStatus;
    const char *textPart;
};

TEST_P(Undo, RefusesWhatCannotBeUndoneAndWritesNothing)
{
    // The first case leaves the lead table with status O so that only the unknown number can cause
    // the refusal. The second asks for the real group, so only status S can.
    const Refusal refusals[] = {
        {"an unknown group", "99", "O", "O agrupamento 99 não existe nesta loja."},
        {"a requested bill", "12", "S", "A conta do agrupamento 12 já foi solicitada"},
    };
    partyWithoutRenumbering();
    ASSERT_TRUE(renumberAll().error.isEmpty());
    for (const Refusal &refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        // Set in every round, since the database is shared by the cases and a status from the
        // previous one would otherwise remain.
        db().exec(QStringLiteral("UPDATE MESA SET IDSTMESAAUX = '%1' WHERE NRMESA = '01'")
                      .arg(QLatin1String(refusal.leadStatus)));
        const ResultVariant result = setDesfazJuncao(F, L, QString::fromLatin1(refusal.group));
        ASSERT_TRUE(isErrorText(result));
        // The expected part is converted from UTF-8 because the messages contain accented letters;
        // the group and status are plain ASCII.
        EXPECT_TRUE(std::get<QString>(result).contains(QString::fromUtf8(refusal.textPart)))
            << std::get<QString>(result).toStdString();
        EXPECT_TRUE(std::get<QString>(result).contains(QStringLiteral("Nada foi gravado.")));
        // The comparison is with the renumbered seats, not the original ones: a refused undo must
        // leave the grouping fully in force, with its three members and four history rows.
        EXPECT_EQ(seats(), After);
        EXPECT_EQ(count(QStringLiteral("MESAJUNCAO")), QStringLiteral("3"));
        EXPECT_EQ(count(QStringLiteral("HISTLUGARMESA")), QStringLiteral("4"));
    }
}

// Tables taken out of group 12 (01 lead with 01, 02; 02 renumbered to 05, 05, 06; 03 to 07), one
// after another; 02 also ordered item 4 on seat 05 and item 5 on 07 after the grouping.
struct TakeOut
{
    const char *name;
    QStringList tables; // taken out in this order
    QStringList seats; // every item's seat afterwards
    QStringList members; // what is left of group 12
    QStringList freedLast; // the tables the last take-out freed
};

TEST_P(Undo, ATableTakenOutGetsItsSeatsBackAndTheOthersKeepTheirs)
{
    // Keeps the case table readable; it converts from Latin-1, so only ASCII texts belong in these
    // lists.
    const auto list = [](std::initializer_list<const char *> texts) {
        QStringList result;
        for (const char *text : texts)
            result.append(QString::fromLatin1(text));
        return result;
    };
    // When 02 leaves, its items on 05 go back to 01 and the one on 06 to 02, including the later
    // item 4. Item 5 stays on 07, which was given to 03. When the lead leaves, its seats were
    // never changed, so nothing moves. In the last case removing 02 would leave 01 alone, so the
    // group ends and both tables are freed.
    const TakeOut cases[] = {
        {"a joined table", list({"02"}),
         list({"V01/1=01", "V01/2=02", "V02/1=01", "V02/2=01", "V02/3=02", "V02/4=01", "V02/5=07",
               "V03/1=07"}),
         list({"01", "03"}), list({"02"})},
        {"the lead table: 02 leads, no seat moves", list({"01"}),
         list({"V01/1=01", "V01/2=02", "V02/1=05", "V02/2=05", "V02/3=06", "V02/4=05", "V02/5=07",
               "V03/1=07"}),
         list({"02", "03"}), list({"01"})},
        {"down to one table: the party is undone",
         list({"03", "02"}),
         list({"V01/1=01", "V01/2=02", "V02/1=01", "V02/2=01", "V02/3=02", "V02/4=01", "V02/5=07",
               "V03/1=01"}),
         {},
         list({"01", "02"})},
    };
    for (const TakeOut &takeOut : cases) {
        SCOPED_TRACE(takeOut.name);
        // Clears the previous case, as the party is built again with the same table, sale and
        // group numbers. History, marks and members go before the group, and items before their
        // orders, sales and tables, so no row is deleted while others still refer to it.
        db().exec(QStringLiteral("DELETE FROM HISTLUGARMESA"));
        db().exec(QStringLiteral("DELETE FROM MESARENUMJUNCAO"));
        db().exec(QStringLiteral("DELETE FROM MESAJUNCAO"));
        db().exec(QStringLiteral("DELETE FROM JUNCAOMESA"));
        db().exec(QStringLiteral("DELETE FROM ITCOMANDAVEN"));
        db().exec(QStringLiteral("DELETE FROM COMANDAVEN"));
        db().exec(QStringLiteral("DELETE FROM VENDAREST"));
        db().exec(QStringLiteral("DELETE FROM MESA"));
        partyWithoutRenumbering();
        ASSERT_TRUE(renumberAll().error.isEmpty());
        // Added after the renumbering on purpose. Present earlier, these items would have been
        // renumbered and would have history of their own, and the mapping by table would not be
        // tested.
        StoreBuilder(db())
            .item(QStringLiteral("C02"), QStringLiteral("4"), QStringLiteral("V02"),
                  QStringLiteral("05"))
            .item(QStringLiteral("C02"), QStringLiteral("5"), QStringLiteral("V02"),
                  QStringLiteral("07"));
        ResultVariant result;
        for (const QString &table : takeOut.tables) {
            result = setRetiraMesa(F, L, G, table);
            ASSERT_TRUE(isDataPacket(result)) << std::get<QString>(result).toStdString();
        }
        // The result holds the answer of the last take-out only. For the case with two, 03 was
        // freed by the first call and therefore does not appear in the expected list.
        EXPECT_EQ(undoTablesOf(std::get<DataPacket>(result)), takeOut.freedLast);
        EXPECT_EQ(seats(), takeOut.seats);
        QStringList members;
        for (const QStringList &row : db().rows(
                 QStringLiteral("SELECT NRMESA FROM MESAJUNCAO WHERE NRJUNMESA = '12' ORDER BY "
                                "NRMESA")))
            members.append(row[0]);
        EXPECT_EQ(members, takeOut.members);
        // The group row must live exactly as long as it has members; here it is gone once the list
        // of members is empty.
        EXPECT_EQ(count(QStringLiteral("JUNCAOMESA")),
                  takeOut.members.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
    }
}

TEST_P(Undo, ATakeOutIsRefusedWithNothingWritten)
{
    struct TakeOutRefusal
    {
        const char *name;
        const char *table;
        const char *leadStatus;
        const char *textPart;
    };
    const TakeOutRefusal refusals[] = {
        {"a table not in the group", "04", "O", "A mesa 04 não está no agrupamento 12."},
        {"a requested bill", "02", "S", "A conta do agrupamento 12 já foi solicitada"},
    };
    partyWithoutRenumbering();
    // Table 04 exists and is occupied but is outside the group, so the refusal is about membership
    // and not about an unknown table.
    StoreBuilder(db()).mesaOcupada(QStringLiteral("04"), 2, {QStringLiteral("01")});
    ASSERT_TRUE(renumberAll().error.isEmpty());
    // Taken from the database rather than from the After list, because table 04 adds an item which
    // that list does not contain.
    const QStringList before = seats();
    for (const TakeOutRefusal &refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        db().exec(QStringLiteral("UPDATE MESA SET IDSTMESAAUX = '%1' WHERE NRMESA = '01'")
                      .arg(QLatin1String(refusal.leadStatus)));
        const ResultVariant result = setRetiraMesa(F, L, G, QString::fromLatin1(refusal.table));
        ASSERT_TRUE(isErrorText(result));
        EXPECT_TRUE(std::get<QString>(result).contains(QString::fromUtf8(refusal.textPart)))
            << std::get<QString>(result).toStdString();
        EXPECT_TRUE(std::get<QString>(result).contains(QStringLiteral("Nada foi gravado.")));
        EXPECT_EQ(seats(), before);
        EXPECT_EQ(count(QStringLiteral("MESAJUNCAO")), QStringLiteral("3"));
        // The marks are checked as well, since a take-out touches them; losing one on a refusal
        // would make the table look pending and expose it to a second renumbering.
        EXPECT_EQ(count(QStringLiteral("MESARENUMJUNCAO")), QStringLiteral("3"));
        EXPECT_EQ(count(QStringLiteral("HISTLUGARMESA")), QStringLiteral("4"));
    }
}

// The audit entry of an undo or a take-out kept before its write, left by a terminal that died
// before writing it (the intent ends without a write): the next drain writes it once, naming the
// tables the write freed, when the write's history rows show it committed, and drops it when the
// write was refused.
TEST_P(Undo, AnEntryKeptBeforeAnUndoIsSettledByTheWritesHistory)
{
    // The write receives the operation id because that id is what later connects the kept entry
    // with the history rows of the write.
    struct Settled
    {
        const char *name;
        std::function<ResultVariant(const QUuid &)> write;
        const char *detail; // the entry written; empty when none
    };
    // The order matters, as all cases work on one group. Taking out 02 leaves 01 and 03, which is
    // why the undo frees just those two, and the last undo is refused because the group no longer
    // exists.
    const Settled cases[] = {
        {"a take-out",
         [](const QUuid &id) { return setRetiraMesa(F, L, G, QStringLiteral("02"), id); },
         "Mesa 02 retirada, mesas liberadas: 02."},
        {"a refused take-out",
         [](const QUuid &id) { return setRetiraMesa(F, L, G, QStringLiteral("04"), id); }, ""},
        {"an undo", [](const QUuid &id) { return setDesfazJuncao(F, L, G, id); },
         "Desfeito, mesas liberadas: 01, 03."},
        {"a refused undo", [](const QUuid &id) { return setDesfazJuncao(F, L, G, id); }, ""},
    };
    partyWithoutRenumbering();
    ASSERT_TRUE(renumberAll().error.isEmpty());
    // Runs on every way out of the test, including a failed ASSERT, so the audit log's connection
    // does not stay open on this test's database for the next one.
    const auto closeLog = qScopeGuard([] { closeFiscalConnection(); });
    const TerminalStorePin store({F, L});
    const AuditOutbox outbox(AuditOutbox::directoryFor(db().connectionString()));
    for (const Settled &settled : cases) {
        SCOPED_TRACE(settled.name);
        const QUuid operation = QUuid::createUuid();
        const QString detail = QString::fromUtf8(settled.detail);
        {
            // Lives only inside this block, standing for a write in progress. Its text is the
            // expected detail cut after the colon and space, with the slot in place of the tables:
            // for the take-out, "Mesa 02 retirada, mesas liberadas: " then the slot and a full
            // stop. The freed tables are thus unknown when the entry is kept.
            const AuditIntent intent = AuditIntent::beforeUndo(
                operation, F, QStringLiteral("001"), QStringLiteral("DES_MES"),
                QStringLiteral("0042"), QStringLiteral("João"), QStringLiteral("Desfazimento."),
                detail.isEmpty() ? QStringLiteral("%1")
                                 : detail.left(detail.indexOf(u':') + 2) + FreedTablesSlot + u'.',
                G);
            ASSERT_TRUE(intent.kept());
            // An empty detail stands for a refusal, so the same field decides whether an error is
            // expected, how many entries the drain writes and which log rows must exist.
            EXPECT_EQ(isErrorText(settled.write(operation)), detail.isEmpty());
            EXPECT_EQ(drainAuditOutbox(), 0) << "a write still running keeps its entry";
        }
        // The intent has ended by now without reporting a result, so the drain must decide from
        // the history alone: one entry written for a committed write, none for a refused one.
        EXPECT_EQ(drainAuditOutbox(), detail.isEmpty() ? 0 : 1);
        // Empty in both outcomes: a refused write's entry is dropped, not left to be tried again
        // at each drain.
        EXPECT_TRUE(outbox.isEmpty());
        const QList<QStringList> logged
            = db().rows(QStringLiteral("SELECT DSDETALHE FROM LOGCONTROLEACESSO WHERE "
                                       "OPERATIONID = '%1'")
                            .arg(operation.toString(QUuid::WithoutBraces)));
        // Looked up by operation id, so a duplicate would show as a second row and a wrong table
        // list as a different text.
        EXPECT_EQ(logged, detail.isEmpty() ? QList<QStringList> {} : QList<QStringList> {{detail}});
        // The refused undo comes once the group is gone.
        if (std::string_view(settled.name) == "an undo") {
            EXPECT_EQ(count(QStringLiteral("JUNCAOMESA")), QStringLiteral("0"));
        }
    }
    EXPECT_EQ(count(QStringLiteral("LOGCONTROLEACESSO")), QStringLiteral("2"));
}

// A database made before the seat history gets its tables when a data module connects, and the
// groups already there count as renumbered: none is renumbered a second time.
TEST(SeatHistoryUpgrade, AnOlderDatabaseGetsTheTablesWithItsGroupsMarked)
{
    // The two tables are dropped before any data module connects, since connecting is what creates
    // them again.
    TestDatabase old(Engine::SQLite);
    old.exec(QStringLiteral("DROP TABLE HISTLUGARMESA"));
    old.exec(QStringLiteral("DROP TABLE MESARENUMJUNCAO"));
    // Seat 05 of table 02 already follows the 4 people of 01, as in a group renumbered before
    // marks existed. Treated as pending, it would risk being moved again.
    StoreBuilder(old)
        .mesaOcupada(QStringLiteral("01"), 4, {QStringLiteral("01")})
        .mesaOcupada(QStringLiteral("02"), 2, {QStringLiteral("05")})
        .grupo(QStringLiteral("3"), {QStringLiteral("01"), QStringLiteral("02")});
    TrdmJuntarMesa module;
    // The server functions work on the module that this pointer names, so it must be set before
    // the first call.
    rdmJuntarMesa = &module;
    module.adcJuntarMesa.setConnected(true);
    EXPECT_TRUE(packetOf(getRenumeracaoPendente(F, L)).isEmpty());
    // One mark for each of the two member tables, written by the connection itself, as no
    // renumbering was run here.
    EXPECT_EQ(old.scalar(QStringLiteral("SELECT COUNT(*) FROM MESARENUMJUNCAO")),
              QStringLiteral("2"));
    // The module is local to the test, so the global pointer must not outlive it.
    rdmJuntarMesa = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Engines, Undo, ::testing::ValuesIn(allEngines()), engineName);

} // namespace
