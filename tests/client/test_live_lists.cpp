// The open screen's lists following the database: the merge rules alone, and the real screen
// while another process and another connection group, free and open tables.
#include "ScreenFixture.h"
#include "StoreBuilder.h"
#include "client/LiveListNotice.h"
#include "client/LiveListPoller.h"
#include "client/LiveListRules.h"
#include "client/ScreenCursor.h"
#include "client/TDBGrid.h"
#include "client/TfrmJuntarMesa.h"
#include "platform/ScreenWait.h"
#include "server/TrdmJuntarMesa.h"
#include "shared/controls/TBlendedBitBtn.h"
#include "shared/dialogs/DialogMessageService.h"

#include <QApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSqlDriver>
#include <QTest>
#include <sqlite3.h>

using namespace juntamesa;
using namespace juntamesa::testing;
using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace {

// The three trailing values are fixed, so two rows built here for the same number differ only if a
// name is given. That is what the renaming case relies on: "01" alone becomes "Mesa 01", while
// "01" with "Varanda" is a changed row under the same number.
AvailableTable table(const QString &number, const QString &name = {})
{
    return {number, name.isEmpty() ? u"Mesa "_s + number : name, u"0001"_s, u"01"_s, u"O"_s};
}

// The order of the numbers is kept, not sorted, so a case can feed the merge rows in an order of
// its choosing, such as "07" before "05".
QList<AvailableTable> tables(const QStringList &numbers)
{
    QList<AvailableTable> result;
    for (const QString &number : numbers)
        result.append(table(number));
    return result;
}

// Reduces rows to their numbers so that expectations can be plain strings. The other fields drop
// out here, so a comparison through this function does not notice a different name.
QStringList numbersOf(const QList<AvailableTable> &rows)
{
    QStringList numbers;
    for (const AvailableTable &row : rows)
        numbers.append(row.NRMESA);
    return numbers;
}

// ---- The merge rules alone ----

struct MergeCase
{
    // Printed through SCOPED_TRACE when a check fails, which is how a failure in the shared loop
    // is traced back to its case.
    const char *fault;
    // What the database offers now, including tables already chosen on the screen. The merge has
    // to tell the two apart: with fresh 01 and 04, and 04 chosen, only 01 belongs in the available
    // list.
    QList<AvailableTable> fresh;
    QList<AvailableTable> available;
    // The current row is given by table number and not by position, since positions shift when
    // rows leave or join. Empty means that the list has no current row.
    QString availableCurrent;
    QStringList selection;
    QString selectionCurrent;
    // Expected
    QStringList leaveAvailable;
    // Compared in the order of the fresh rows: 07 and 05 are expected to join as 07, 05, although
    // the current row then becomes 05, the first in the list's own order.
    QStringList joinAvailable;
    // Expected even when nothing joins or leaves, because the merge reports the row to stand on in
    // each case. Empty means no row is left to stand on.
    QString availableCurrentAfter;
    QStringList leaveSelection;
    QString selectionCurrentAfter;
};

// The cases are filled by position: fresh rows, available rows, their current table, the
// selection, its current table, then the five expectations in the order of the struct. With 01, 02
// and 03 listed and 02 current, fresh rows 01 and 03 must yield 02 leaving, nothing joining and 03
// current.
TEST(LiveListRules, FreshTablesMergeIntoBothListsKeepingTheCurrentRows)
{
    // Only the name changes. The merge expresses that as 01 leaving and 01 joining in the same
    // step, and the current row must still end on 01 instead of moving to 02 when the old row
    // goes.
    const QString renamed = u"Varanda"_s;
    const MergeCase cases[] = {
        {"a table opened elsewhere joins the available list, which stays on its table",
         tables({u"01"_s, u"02"_s, u"03"_s}),
         tables({u"01"_s, u"03"_s}),
         u"03"_s,
         {},
         {},
         {},
         {u"02"_s},
         u"03"_s,
         {},
         {}},
        {"a table grouped elsewhere leaves the available list; the current row stays on its table",
         tables({u"01"_s, u"03"_s}),
         tables({u"01"_s, u"02"_s, u"03"_s}),
         u"03"_s,
         {},
         {},
         {u"02"_s},
         {},
         u"03"_s,
         {},
         {}},
        {"the current table left: the table that followed it becomes current",
         tables({u"01"_s, u"03"_s}),
         tables({u"01"_s, u"02"_s, u"03"_s}),
         u"02"_s,
         {},
         {},
         {u"02"_s},
         {},
         u"03"_s,
         {},
         {}},
        {"the current table was the last: the one before it becomes current",
         tables({u"01"_s, u"02"_s}),
         tables({u"01"_s, u"02"_s, u"03"_s}),
         u"03"_s,
         {},
         {},
         {u"03"_s},
         {},
         u"02"_s,
         {},
         {}},
        {"the following table is found in the lists' text order, not by number",
         tables({u"1"_s, u"2"_s, u"3"_s}),
         tables({u"1"_s, u"10"_s, u"2"_s, u"3"_s}),
         u"10"_s,
         {},
         {},
         {u"10"_s},
         {},
         u"2"_s,
         {},
         {}},
        {"every table left: no current row",
         {},
         tables({u"01"_s, u"02"_s}),
         u"01"_s,
         {},
         {},
         {u"01"_s, u"02"_s},
         {},
         {},
         {},
         {}},
        {"an empty list that gains tables stands on the first in its order",
         tables({u"07"_s, u"05"_s}),
         {},
         {},
         {},
         {},
         {},
         {u"07"_s, u"05"_s},
         u"05"_s,
         {},
         {}},
        {"a chosen table still groupable stays chosen and is not offered again",
         tables({u"01"_s, u"04"_s}),
         tables({u"01"_s}),
         u"01"_s,
         {u"04"_s},
         u"04"_s,
         {},
         {},
         u"01"_s,
         {},
         u"04"_s},
        {"a chosen table that can no longer be grouped leaves the selection, which moves on",
         tables({u"01"_s, u"04"_s}),
         tables({u"01"_s}),
         u"01"_s,
         {u"04"_s, u"05"_s},
         u"05"_s,
         {},
         {},
         u"01"_s,
         {u"05"_s},
         u"04"_s},
        {"the selection's current table stays while another chosen table leaves",
         tables({u"01"_s, u"05"_s}),
         tables({u"01"_s}),
         u"01"_s,
         {u"04"_s, u"05"_s},
         u"05"_s,
         {},
         {},
         u"01"_s,
         {u"04"_s},
         u"05"_s},
        {"the last chosen table left: the selection has no current row",
         tables({u"01"_s}),
         tables({u"01"_s}),
         u"01"_s,
         {u"04"_s},
         u"04"_s,
         {},
         {},
         u"01"_s,
         {u"04"_s},
         {}},
        {"a table renamed elsewhere is replaced in place and stays current",
         {table(u"01"_s, renamed), table(u"02"_s)},
         tables({u"01"_s, u"02"_s}),
         u"01"_s,
         {},
         {},
         {u"01"_s},
         {u"01"_s},
         u"01"_s,
         {},
         {}},
        {"nothing changed: nothing to do",
         tables({u"01"_s, u"02"_s, u"03"_s}),
         tables({u"01"_s, u"02"_s}),
         u"02"_s,
         {u"03"_s},
         u"03"_s,
         {},
         {},
         u"02"_s,
         {},
         u"03"_s},
    };
    for (const MergeCase &c : cases) {
        SCOPED_TRACE(c.fault);
        // The rules take plain values and return what to do, so these cases need neither a screen
        // nor a database.
        const ListMerge merge = mergeFreshTables(c.fresh, c.available, c.availableCurrent,
                                                 c.selection, c.selectionCurrent);
        EXPECT_EQ(merge.leaveAvailable, c.leaveAvailable);
        EXPECT_EQ(numbersOf(merge.joinAvailable), c.joinAvailable);
        EXPECT_EQ(merge.availableCurrent, c.availableCurrentAfter);
        EXPECT_EQ(merge.leaveSelection, c.leaveSelection);
        EXPECT_EQ(merge.selectionCurrent, c.selectionCurrentAfter);
        // The flag must be true exactly when one of the three lists of moves has an entry. The
        // current rows do not count towards it, so an unchanged list reports nothing to do even
        // though a current table is still returned.
        EXPECT_EQ(merge.changesAnything(),
                  !c.leaveAvailable.isEmpty() || !c.joinAvailable.isEmpty()
                      || !c.leaveSelection.isEmpty());
    }
}

// Each entry gives the table, its new group and the database's reason, in that order. A group
// without a reason is enough for the wording: 05 with group 8 gives "05 já está no agrupamento 8".
// With both empty the general "não pode mais ser agrupada" is used. Tables sharing one group share
// one plural sentence; differing reasons are listed per table, separated by semicolons.
TEST(LiveListRules, TheNoticeNamesTheTablesThatLeftAndWhere)
{
    const struct
    {
        const char *fault;
        QList<LeftTable> left;
        QString notice;
    } cases[] = {
        {"nothing left: nothing to say", {}, {}},
        {"one table taken into a group",
         {{u"02"_s, u"7"_s, u"já está no agrupamento 7"_s}},
         u"A mesa 02 saiu da seleção: já está no agrupamento 7."_s},
        {"one table billed: the database's reason",
         {{u"02"_s, {}, u"a conta da mesa já foi solicitada"_s}},
         u"A mesa 02 saiu da seleção: a conta da mesa já foi solicitada."_s},
        {"one table closed: the database's reason",
         {{u"02"_s, {}, u"não está mais ocupada"_s}},
         u"A mesa 02 saiu da seleção: não está mais ocupada."_s},
        {"one table the database could not explain",
         {{u"02"_s, {}, {}}},
         u"A mesa 02 saiu da seleção: não pode mais ser agrupada."_s},
        {"two tables taken into the same group",
         {{u"02"_s, u"7"_s, {}}, {u"05"_s, u"7"_s, {}}},
         u"As mesas 02 e 05 saíram da seleção: já estão no agrupamento 7."_s},
        {"tables gone different ways each get their own reason",
         {{u"02"_s, u"7"_s, {}}, {u"05"_s, u"8"_s, {}}, {u"06"_s, {}, u"não está mais ocupada"_s}},
         u"As mesas 02, 05 e 06 saíram da seleção: 02 já está no agrupamento 7; 05 já está no "
         u"agrupamento 8; 06 não está mais ocupada."_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(selectionLeftNotice(c.left), c.notice);
    }
}

// Two rules meet here. Text that is not wholly a number falls back to 1000 ms, so "1s" is not read
// as 1. Text that is a number is clamped to 100 to 60000 ms, so "-1" counts as a number and
// becomes 100, not the default.
TEST(LiveListRules, TheIntervalSettingFallsBackAndStaysWithinBounds)
{
    const struct
    {
        const char *fault;
        QString setting;
        std::chrono::milliseconds interval;
    } cases[] = {
        {"unset takes the default", {}, 1000ms},
        {"a number of milliseconds is taken", u"250"_s, 250ms},
        {"blanks around the number are ignored", u" 500 "_s, 500ms},
        {"not a number takes the default", u"1s"_s, 1000ms},
        {"too short a wait would load the database", u"5"_s, 100ms},
        {"a negative wait is the shortest", u"-1"_s, 100ms},
        {"too long a wait would leave the lists stale", u"999999"_s, 60000ms},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(liveListInterval(c.setting), c.interval);
    }
}

// The wait grows with consecutive failures but is capped at 10000 ms. Forty plain doublings of
// 1000 ms would be about 1.1e15 ms, so the cap has to hold for large counts as well. It limits the
// growth only: an interval of 60000 ms is already above it and stays as it is.
TEST(LiveListRules, FailedLooksWaitLongerUpToALimit)
{
    const struct
    {
        const char *fault;
        std::chrono::milliseconds interval;
        int failures;
        std::chrono::milliseconds delay;
    } cases[] = {
        {"no failure: the interval", 1000ms, 0, 1000ms},
        {"one failure doubles it", 1000ms, 1, 2000ms},
        {"many failures stop at the longest back-off", 1000ms, 40, 10000ms},
        {"an interval longer than the back-off is never shortened", 60000ms, 3, 60000ms},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(nextLookDelay(c.interval, c.failures), c.delay);
    }
}

// ---- The real screen ----

const QString NRMESA = u"NRMESA"_s;

// Reads the dataset's own current row. The tests compare it with highlighted() because the dataset
// and the grid each keep a position, and a list update has to move both.
QString currentOf(ClientDataSet &list)
{
    return list.fieldText(NRMESA);
}

// The table the grid highlights, as the cashier sees it.
QString highlighted(TDBGrid *grid)
{
    // The text comes from whichever cell is current, so comparing it with a table number works
    // while that cell lies in the number column. An empty grid has no valid index and gives an
    // empty string.
    const QModelIndex current = grid->selectionModel()->currentIndex();
    return current.isValid() ? current.data().toString() : QString();
}

// Another terminal: the command line, a process of its own on the same database.
void otherTerminal(const QStringList &arguments)
{
    // The wait blocks this thread without running its event loop, so the open screen's timers
    // stand still until the command has ended and the screen reacts only afterwards. The ASSERT
    // checks leave this function alone: the calling test goes on after a failure and then fails at
    // its own wait.
    QProcess process;
    process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    process.start(QStringLiteral(JUNTAMESA_CLI), arguments);
    ASSERT_TRUE(process.waitForFinished(60000)) << arguments.join(u' ').toStdString();
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

// Shared by all the screen tests below. The aliases such as CommitCounter and Notifications are
// this same class under another suite name, which lets each group be instantiated for its own set
// of engines.
class LiveLists : public ScreenTest
{
protected:
    void SetUp() override
    {
        // Set before the base fixture starts, so that anything it creates already finds the short
        // interval. 200 ms lies inside the accepted bounds and is used as given; the waits
        // described below as five intervals depend on this number.
        qputenv(LiveListPoller::IntervalSetting, "200");
        ScreenTest::SetUp();
    }
    void TearDown() override
    {
        // Undone in the reverse order: the setting is removed after the base fixture has finished,
        // and does not carry over to later tests in the same process.
        ScreenTest::TearDown();
        qunsetenv(LiveListPoller::IntervalSetting);
    }

    // Another module of the point-of-sale frees a table: its sale is closed, the table free.
    void freeTable(const QString &number)
    {
        // Outside a transaction the two updates are two commits, so a look may fall between them
        // and see the sale closed with the table not yet marked free. Tests should wait for the
        // final state instead of expecting a single step.
        db().exec(QStringLiteral("UPDATE VENDAREST SET DTHRFECHMESA = '2026-12-18 22:00:00' "
                                 "WHERE NRMESA = '%1'")
                      .arg(number));
        db().exec(u"UPDATE MESA SET IDSTMESAAUX = 'L' WHERE NRMESA = '%1'"_s.arg(number));
    }
};

// Changes come from both kinds of outside writer, the command line process and the test's own
// connection, and table 04 must remain current through all of them. The rows before and after it
// go away and a new one joins.
TEST_P(LiveLists, FollowsTablesGroupedFreedBilledAndOpenedElsewhereKeepingTheCurrentRow)
{
    StoreBuilder store(db());
    for (const QString &number : {u"01"_s, u"02"_s, u"03"_s, u"04"_s, u"05"_s})
        store.mesaOcupada(number);
    openScreen({}, [&](TfrmJuntarMesa &form) {
        ASSERT_EQ(tablesOf(form.cdsMesaVen),
                  (QStringList {u"01"_s, u"02"_s, u"03"_s, u"04"_s, u"05"_s}));
        // The screen opens on the first row, so three moves lead from 01 to 04. That leaves rows
        // on both sides of the current one.
        for (int step = 0; step < 3; ++step)
            click(form.sbtProxOrig);
        ASSERT_EQ(currentOf(form.cdsMesaVen), u"04"_s);

        // The last argument lists the tables to group, each number followed by an underscore.
        otherTerminal({u"setICriaJuncao"_s, u"0001"_s, u"01"_s, u"02_01_"_s});
        ASSERT_TRUE(eventually([&] { return form.cdsMesaVen.RecordCount() == 3; }))
            << tablesOf(form.cdsMesaVen).join(u' ').toStdString();
        EXPECT_EQ(tablesOf(form.cdsMesaVen), (QStringList {u"03"_s, u"04"_s, u"05"_s}));
        // Table 04 has moved from the fourth position to the second. Keeping the old position
        // would now point past the end of the list, so this holds only if the row is found again
        // by its number.
        EXPECT_EQ(currentOf(form.cdsMesaVen), u"04"_s);
        EXPECT_EQ(highlighted(form.dbgMesa), u"04"_s);

        // This time a row after the current one leaves, which must not move the current row
        // either.
        freeTable(u"05"_s);
        ASSERT_TRUE(eventually([&] { return form.cdsMesaVen.RecordCount() == 2; }));
        EXPECT_EQ(tablesOf(form.cdsMesaVen), (QStringList {u"03"_s, u"04"_s}));

        // Another module requests the bill of table 03 and opens table 06.
        db().exec(u"UPDATE MESA SET IDSTMESAAUX = 'S' WHERE NRMESA = '03'"_s);
        StoreBuilder(db()).mesaOcupada(u"06"_s);
        // Two separate waits, because the bill request and the new table are separate commits and
        // may be picked up by different looks. Checking the whole list after the first wait alone
        // could find 03 still there.
        ASSERT_TRUE(eventually([&] { return tablesOf(form.cdsMesaVen).contains(u"06"_s); }));
        ASSERT_TRUE(eventually([&] { return !tablesOf(form.cdsMesaVen).contains(u"03"_s); }));
        EXPECT_EQ(tablesOf(form.cdsMesaVen), (QStringList {u"04"_s, u"06"_s}));

        EXPECT_EQ(currentOf(form.cdsMesaVen), u"04"_s);
        EXPECT_EQ(highlighted(form.dbgMesa), u"04"_s);
        // The moves go on from the same row: next is the table that just opened.
        click(form.sbtProxOrig);
        EXPECT_EQ(currentOf(form.cdsMesaVen), u"06"_s);
        EXPECT_TRUE(recorder().messages().isEmpty()) << "no box ever asks for the cashier";
    });
}

// The current table 02 and the one after it, 03, go in the same step. The row must pass over 03
// and land on 04, the next table that is still listed, and not fall back to 01.
TEST_P(LiveLists, TheCurrentTableTakenElsewhereHandsTheRowToTheNextOne)
{
    StoreBuilder store(db());
    for (const QString &number : {u"01"_s, u"02"_s, u"03"_s, u"04"_s})
        store.mesaOcupada(number);
    openScreen({}, [&](TfrmJuntarMesa &form) {
        click(form.sbtProxOrig);
        ASSERT_EQ(currentOf(form.cdsMesaVen), u"02"_s);
        otherTerminal({u"setICriaJuncao"_s, u"0001"_s, u"01"_s, u"03_02_"_s});
        ASSERT_TRUE(eventually([&] { return form.cdsMesaVen.RecordCount() == 2; }));
        EXPECT_EQ(tablesOf(form.cdsMesaVen), (QStringList {u"01"_s, u"04"_s}));
        EXPECT_EQ(currentOf(form.cdsMesaVen), u"04"_s);
        EXPECT_EQ(highlighted(form.dbgMesa), u"04"_s);
    });
}

TEST_P(LiveLists, AChosenTableTakenElsewhereLeavesTheSelectionAndTheScreenSaysSo)
{
    StoreBuilder store(db());
    for (const QString &number : {u"01"_s, u"02"_s, u"03"_s, u"04"_s, u"05"_s})
        store.mesaOcupada(number);
    openScreen({}, [&](TfrmJuntarMesa &form) {
        click(form.sbtProxOrig);
        // Adding takes the current table out of the available list, whose current row passes on to
        // 03. This is why the second click adds 03 without another move.
        click(form.sbtAdicionar); // 02
        click(form.sbtAdicionar); // 03
        ASSERT_EQ(tablesOf(form.cdsMesaJun), (QStringList {u"02"_s, u"03"_s}));
        ASSERT_EQ(currentOf(form.cdsMesaJun), u"03"_s);
        EXPECT_FALSE(form.lblListNotice->isVisible());

        // One group takes a table from each list: 04 was still available and 02 was already
        // chosen. Both lists have to change, but the notice speaks only of 02, since nobody had
        // chosen 04.
        otherTerminal({u"setICriaJuncao"_s, u"0001"_s, u"01"_s, u"04_02_"_s});
        ASSERT_TRUE(eventually([&] { return form.cdsMesaJun.RecordCount() == 1; }));
        EXPECT_EQ(tablesOf(form.cdsMesaJun), QStringList {u"03"_s});
        EXPECT_EQ(currentOf(form.cdsMesaJun), u"03"_s);
        // Table 03 can still be grouped according to the database, yet it is absent here because
        // it is in the selection.
        EXPECT_EQ(tablesOf(form.cdsMesaVen), (QStringList {u"01"_s, u"05"_s}));
        EXPECT_TRUE(form.lblListNotice->isVisible());
        EXPECT_EQ(form.lblListNotice->text(),
                  u"A mesa 02 saiu da seleção: já está no agrupamento 1."_s);
        EXPECT_TRUE(form.sbtRemover->isEnabled());

        // The last chosen table goes too, freed by another module: the removes go off.
        freeTable(u"03"_s);
        // The earlier notice about 02 is still in the line at this point. The new one replaces it
        // and names 03 alone.
        ASSERT_TRUE(eventually([&] { return form.cdsMesaJun.IsEmpty(); }));
        EXPECT_EQ(form.lblListNotice->text(),
                  u"A mesa 03 saiu da seleção: não está mais ocupada."_s)
            << "the reason the database gives";
        EXPECT_FALSE(form.sbtRemover->isEnabled());
        EXPECT_FALSE(form.sbtRemoverT->isEnabled());
        // Tables 01 and 05 are still available, so adding stays possible although the selection is
        // empty.
        EXPECT_TRUE(form.sbtAdicionar->isEnabled());
        EXPECT_TRUE(recorder().messages().isEmpty()) << "the screen says it without a box";
    });
}

// The line that says a chosen table left the selection says it until the table is back or the
// cashier acts again.
TEST_P(LiveLists, TheLineThatATableLeftClearsWhenItIsBackOrTheCashierActs)
{
    StoreBuilder(db()).mesaOcupada(u"01"_s).mesaOcupada(u"02"_s).mesaOcupada(u"03"_s);
    const struct
    {
        const char *why;
        // Runs once the notice is showing. The first case acts through the database and ignores
        // the form; the other two act on the form as the cashier would.
        std::function<void(TfrmJuntarMesa &)> then;
    } cases[] = {
        {"the table is back",
         [&](TfrmJuntarMesa &) {
             db().exec(u"UPDATE MESA SET IDSTMESAAUX = 'O' WHERE NRMESA = '02'"_s);
         }},
        {"a key", [](TfrmJuntarMesa &form) { QTest::keyClick(form.windowHandle(), Qt::Key_Down); }},
        {"a tap on a list",
         [](TfrmJuntarMesa &form) {
             // The click goes to the viewport because that is the widget in a Qt scroll area that
             // receives mouse events for its contents.
             QTest::mouseClick(form.dbgMesa->viewport(), Qt::LeftButton, Qt::NoModifier,
                               QPoint(10, 5));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // The cases share one store, and a previous case may have left 02 with its bill requested.
        // Without this reset the next screen would open without 02, and the clicks below would
        // choose 03.
        db().exec(u"UPDATE MESA SET IDSTMESAAUX = 'O' WHERE NRMESA = '02'"_s);
        openScreen({}, [&](TfrmJuntarMesa &form) {
            click(form.sbtProxOrig);
            click(form.sbtAdicionar); // 02
            db().exec(u"UPDATE MESA SET IDSTMESAAUX = 'S' WHERE NRMESA = '02'"_s);
            // Only 02 was chosen, so an empty selection shows that the look has run. The notice is
            // checked first, because the step that follows is meant to make it disappear.
            ASSERT_TRUE(eventually([&] { return form.cdsMesaJun.IsEmpty(); }));
            ASSERT_TRUE(form.lblListNotice->isVisible());
            EXPECT_EQ(form.lblListNotice->text(),
                      u"A mesa 02 saiu da seleção: a conta da mesa já foi solicitada."_s)
                << "the reason the database gives";
            c.then(form);
            EXPECT_TRUE(eventually([&] { return !form.lblListNotice->isVisible(); }))
                << form.lblListNotice->text().toStdString();
        });
    }
}

// After everything has been added the available list is empty and the add buttons are off. A look
// that brings in a table has to refresh the buttons and give the list a current row, while the two
// chosen tables stay where they are.
TEST_P(LiveLists, ATableOpenedAfterAddAllTurnsTheAddsBackOn)
{
    StoreBuilder(db()).mesaOcupada(u"01"_s).mesaOcupada(u"02"_s);
    openScreen({}, [&](TfrmJuntarMesa &form) {
        click(form.sbtAdicionarT);
        ASSERT_FALSE(form.sbtAdicionar->isEnabled());
        StoreBuilder(db()).mesaOcupada(u"03"_s);
        ASSERT_TRUE(eventually([&] { return !form.cdsMesaVen.IsEmpty(); }));
        EXPECT_EQ(tablesOf(form.cdsMesaVen), QStringList {u"03"_s});
        EXPECT_EQ(tablesOf(form.cdsMesaJun), (QStringList {u"01"_s, u"02"_s}));
        EXPECT_TRUE(form.sbtAdicionar->isEnabled());
        EXPECT_TRUE(form.sbtAdicionarT->isEnabled());
        EXPECT_EQ(highlighted(form.dbgMesa), u"03"_s);
    });
}

INSTANTIATE_TEST_SUITE_P(Engines, LiveLists, ::testing::ValuesIn(allEngines()), engineName);

// ---- SQLite: the commit counter spares the read ----

// Every statement SQLite runs on the screen's own connection, as it starts.
class StatementLog
{
public:
    // SQLite keeps one trace callback for each connection, so a second log on the same handle
    // would replace the first. The object's address is handed over as the callback's context, so
    // it must stay in place for as long as the trace is on.
    explicit StatementLog(sqlite3 *handle) : m_handle(handle)
    {
        sqlite3_trace_v2(m_handle, SQLITE_TRACE_STMT, &StatementLog::traced, this);
    }
    // Switches the trace off before the object goes away; otherwise the next statement on the
    // connection would call back into a destroyed log. The connection therefore has to outlive the
    // log.
    ~StatementLog() { sqlite3_trace_v2(m_handle, 0, nullptr, nullptr); }
    // A copy would record nothing, since the trace points at the original, and its destructor
    // would end the original's trace.
    StatementLog(const StatementLog &) = delete;
    StatementLog &operator=(const StatementLog &) = delete;

    void clear() { m_statements.clear(); }
    int count(const QString &fragment) const
    {
        // A plain, case-sensitive search for a piece of the SQL text, so the fragments used in the
        // tests must match the spelling of the statements.
        return int(std::count_if(m_statements.cbegin(), m_statements.cend(),
                                 [&](const QString &sql) { return sql.contains(fragment); }));
    }
    const QStringList &statements() const { return m_statements; }

private:
    // SQLite needs a plain C function, hence the static method. For this event the third argument
    // is the prepared statement, and the context pointer leads back to the log.
    static int traced(unsigned, void *self, void *statement, void *)
    {
        // Takes the SQL as it was prepared, with its placeholders and not the bound values, so
        // repeated runs of one statement read the same. The text is copied because SQLite owns it
        // and frees it with the statement.
        static_cast<StatementLog *>(self)->m_statements.append(
            QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(statement))));
        return 0;
    }

    sqlite3 *m_handle;
    QStringList m_statements;
};

sqlite3 *screenHandle()
{
    // Qt's driver hands out its connection as a variant holding the sqlite3 pointer. constData()
    // is the address of that pointer, which explains the extra level of indirection. The cast is
    // right only for the SQLite driver, so callers must be tests that run on that engine alone.
    const QVariant handle = rdmJuntarMesa->adcJuntarMesa.database().driver()->handle();
    return *static_cast<sqlite3 *const *>(handle.constData());
}

using CommitCounter = LiveLists;

// The counter changes only when another connection commits, so it tells the screen whether a full
// read is worth making. The test first shows that a quiet database costs no reads, then that one
// commit costs exactly one.
TEST_P(CommitCounter, NothingButTheCounterIsSentWhileNoOtherConnectionCommits)
{
    const QString counter = u"PRAGMA data_version"_s;
    // Marks the read of the available tables by a piece of its SQL. If that statement's wording
    // changes, this fragment has to follow, or the count of one below becomes zero.
    const QString read = u"VENDAREST VE"_s;
    StoreBuilder(db()).mesaOcupada(u"01"_s);
    openScreen({}, [&](TfrmJuntarMesa &form) {
        StatementLog log(screenHandle());
        // The first look on the session reads once; from then on only the counter is asked.
        ASSERT_TRUE(eventually([&] { return log.count(counter) >= 3; }));
        // Drops whatever the first looks sent, including their one read. From here on each logged
        // statement must be the counter, which the comparison with the total size checks.
        log.clear();
        ASSERT_TRUE(eventually([&] { return log.count(counter) >= 5; }));
        EXPECT_EQ(log.count(counter), log.statements().size())
            << log.statements().join(u'\n').toStdString();

        // One commit of another connection (a table opened in one transaction): one read.
        db().exec(u"BEGIN"_s);
        StoreBuilder(db()).mesaOcupada(u"02"_s);
        db().exec(u"COMMIT"_s);
        ASSERT_TRUE(eventually([&] { return form.cdsMesaVen.RecordCount() == 2; }));
        // The list is up to date by now, but a needless second read could still follow. Waiting
        // for three more counter queries gives it the chance to show up before the reads are
        // counted.
        const int countersBefore = log.count(counter);
        ASSERT_TRUE(eventually([&] { return log.count(counter) >= countersBefore + 3; }));
        EXPECT_EQ(log.count(read), 1) << log.statements().join(u'\n').toStdString();
    });
}

// While a real message box stands over the screen (here the question of the confirmation), no
// look runs: the screen's connection sends nothing and the selection the question is about stays
// as it is. Once the cashier answers, the lists catch up.
using WhileTheScreenWaits = LiveLists;

TEST_P(WhileTheScreenWaits, NoLookRunsUnderAMessageBox)
{
    StoreBuilder(db()).mesaOcupada(u"01"_s).mesaOcupada(u"02"_s).mesaOcupada(u"03"_s);
    openScreen({}, [&](TfrmJuntarMesa &form) {
        click(form.sbtAdicionar);
        click(form.sbtAdicionar);
        ASSERT_EQ(tablesOf(form.cdsMesaJun), (QStringList {u"01"_s, u"02"_s}));
        DialogMessageService boxes;
        // The real dialogs take the place of the recorder, which shows no box. The service is a
        // local object, so the recorder has to be put back before this function ends.
        setMessageService(&boxes);
        QStringList sentWhileAsked;
        QStringList chosenWhileAsked;
        // The question comes after the confirmation's first call, whose wait this step, which
        // waits itself, must not run inside.
        const auto answer = [&] {
            ASSERT_TRUE(eventually([] {
                return QApplication::activeModalWidget() != nullptr
                    && QApplication::activeModalWidget()->objectName() == u"dlgMensagem"_s;
            }));
            // Starts only when the box is up, so the statements of the confirmation's first call
            // are not in the log. The table is freed through the test's own connection, which this
            // log does not trace.
            StatementLog log(screenHandle());
            freeTable(u"02"_s);
            // This wait runs the event loop, so the poll's timer could fire about five times here
            // (1000 ms at 200 ms each). Silence therefore means that the looks were held back, not
            // that they had no chance to run.
            QTest::qWait(1000); // five intervals
            // Both results are stored before the answer is clicked, because once the box closes
            // the screen may send statements and change the selection.
            sentWhileAsked = log.statements();
            chosenWhileAsked = tablesOf(form.cdsMesaJun);
            click(QApplication::activeModalWidget()->findChild<QPushButton *>(u"btnNao"_s));
        };
        // The click on the confirmation does not return while the box is open, so the answer has
        // to come from a timer that runs inside the box's own event loop.
        QTimer asker;
        asker.setInterval(10);
        QObject::connect(&asker, &QTimer::timeout, &form, [&] {
            if (ScreenWait::active())
                return;
            // Stopped before answering, because answer() waits with the event loop running and the
            // next tick would otherwise start it a second time inside itself.
            asker.stop();
            answer();
        });
        asker.start();
        click(form.sbtConfirmar);
        setMessageService(&recorder());
        EXPECT_TRUE(sentWhileAsked.isEmpty()) << sentWhileAsked.join(u'\n').toStdString();
        EXPECT_EQ(chosenWhileAsked, (QStringList {u"01"_s, u"02"_s}));
        // With the question answered, the change held back until now arrives: 02 leaves and only
        // 01 remains chosen.
        ASSERT_TRUE(eventually([&] { return form.cdsMesaJun.RecordCount() == 1; }));
        EXPECT_EQ(form.lblListNotice->text(),
                  u"A mesa 02 saiu da seleção: não está mais ocupada."_s);
    });
}

// While the hourglass shows, the screen waits for a call of its own (a write, a slow read, a
// reconnect): no look runs on the connection that call needs.
TEST_P(WhileTheScreenWaits, NoLookRunsUnderTheHourglass)
{
    StoreBuilder(db()).mesaOcupada(u"01"_s).mesaOcupada(u"02"_s);
    openScreen({}, [&](TfrmJuntarMesa &form) {
        ShowHourglass();
        StatementLog log(screenHandle());
        freeTable(u"02"_s);
        QTest::qWait(1000); // five intervals
        // A reference to the log's live list, not a copy. The check after RestoreCursor() has to
        // come before any further wait, or looks that are allowed again would be counted too. The
        // shown tables, in contrast, are a copy taken under the hourglass.
        const QStringList &sent = log.statements();
        const QStringList shown = tablesOf(form.cdsMesaVen);
        RestoreCursor();
        EXPECT_TRUE(sent.isEmpty()) << sent.join(u'\n').toStdString();
        EXPECT_EQ(shown, (QStringList {u"01"_s, u"02"_s}));
        ASSERT_TRUE(eventually([&] { return form.cdsMesaVen.RecordCount() == 1; }));
    });
}

using NoticeLine = LiveLists;

// The screen's line holds the notice of one table whole, whatever its number and its group's; a
// longer notice ends with an ellipsis and is whole in the line's tip.
TEST_P(NoticeLine, HoldsOneTableWholeAndCutsALongerNoticeVisibly)
{
    openScreen({}, [&](TfrmJuntarMesa &form) {
        LiveListNotice &line = *form.lblListNotice;
        // A four-digit table number and a ten-digit group number stand for a long notice about one
        // table, which must still fit uncut.
        const QString one = selectionLeftNotice({{u"0001"_s, u"1234567890"_s, {}}});
        line.setLeftSelection(one);
        EXPECT_TRUE(line.isVisible());
        EXPECT_EQ(line.text(), one);
        // Measured with the line's own font metrics, so a change of its font or width that no
        // longer leaves room for the text fails here.
        EXPECT_LE(line.fontMetrics().horizontalAdvance(one), line.width());
        // Five tables without group or reason make one sentence that names them all, which is too
        // long for the line.
        const QString many = selectionLeftNotice({{u"0001"_s, {}, {}},
                                                  {u"0002"_s, {}, {}},
                                                  {u"0003"_s, {}, {}},
                                                  {u"0004"_s, {}, {}},
                                                  {u"0005"_s, {}, {}}});
        line.setLeftSelection(many);
        // The cut text must end in the single ellipsis character, and with that character included
        // it must still fit the width.
        EXPECT_TRUE(line.text().endsWith(QChar(0x2026))) << line.text().toStdString();
        EXPECT_LE(line.fontMetrics().horizontalAdvance(line.text()), line.width());
        EXPECT_EQ(line.toolTip(), many);
    });
}

using FailedLooks = LiveLists;

// A look that fails (here the tables' read, its table renamed away by another connection) says
// so in the line, never in a box, and the line clears once the database answers again.
TEST_P(FailedLooks, ShowInTheLineUntilTheDatabaseAnswersAgain)
{
    StoreBuilder(db()).mesaOcupada(u"01"_s);
    openScreen({}, [&](TfrmJuntarMesa &form) {
        db().exec(u"ALTER TABLE MESA RENAME TO MESA_AUSENTE"_s);
        ASSERT_TRUE(eventually([&] { return form.lblListNotice->isVisible(); }));
        EXPECT_EQ(form.lblListNotice->text(), liveListTroubleNotice());
        db().exec(u"ALTER TABLE MESA_AUSENTE RENAME TO MESA"_s);
        // A newly opened table makes the recovery visible: the list can reach two rows only
        // through a look that succeeded.
        StoreBuilder(db()).mesaOcupada(u"02"_s);
        ASSERT_TRUE(eventually([&] { return form.cdsMesaVen.RecordCount() == 2; }));
        // Checked without waiting, so the trouble notice has to be gone by the time the recovered
        // look has filled the list.
        EXPECT_FALSE(form.lblListNotice->isVisible());
        EXPECT_TRUE(recorder().messages().isEmpty());
    });
}

// These tests read SQLite's own counter and cast the driver's handle to a sqlite3 pointer, which
// no other engine provides.
INSTANTIATE_TEST_SUITE_P(Engines, CommitCounter, ::testing::Values(Engine::SQLite), engineName);
// The statement log is SQLite's own trace.
INSTANTIATE_TEST_SUITE_P(Engines, WhileTheScreenWaits, ::testing::Values(Engine::SQLite),
                         engineName);
INSTANTIATE_TEST_SUITE_P(Engines, NoticeLine, ::testing::Values(Engine::SQLite), engineName);
// The renamed table fails the read on SQLite; a PostgreSQL plan follows the table to its new name.
INSTANTIATE_TEST_SUITE_P(Engines, FailedLooks, ::testing::Values(Engine::SQLite), engineName);

// ---- PostgreSQL: our own writes are heard at once, on every session ----

using Notifications = LiveLists;

// Another terminal's write and the available tables the open screen shows after it.
struct HeardWrite
{
    // Arguments for the command line, run as a separate process.
    QStringList terminal;
    QStringList tablesAfter;
};

// With the poll an hour away, only the write's notice can bring the change.
void expectHeard(TfrmJuntarMesa &form, const HeardWrite &write)
{
    // Raised before the write, so the regular poll cannot produce the change within the test's
    // wait. The long interval stays in force afterwards; a test that needs polling again has to
    // set a shorter one itself.
    form.livePoller->setInterval(std::chrono::hours(1));
    otherTerminal(write.terminal);
    EXPECT_TRUE(eventually([&] { return tablesOf(form.cdsMesaVen) == write.tablesAfter; }))
        << write.terminal.join(u' ').toStdString() << " left "
        << tablesOf(form.cdsMesaVen).join(u' ').toStdString();
}

// The writes build on one another and must run in this order. This one groups 01 and 02 as group
// 1, so the later pair 03 and 04 becomes group 2, which is the number the undo passes.
const HeardWrite FirstGroup {{u"setICriaJuncao"_s, u"0001"_s, u"01"_s, u"02_01_"_s},
                             {u"03"_s, u"04"_s, u"05"_s}};
// On the session the screen connects again after the server ended its first one.
const HeardWrite AfterTheSessionWasLost[] = {
    {{u"setICriaJuncao"_s, u"0001"_s, u"01"_s, u"04_03_"_s}, {u"05"_s}},
    // Another terminal undoes that group: its tables come back.
    {{u"setDesfazJuncao"_s, u"0001"_s, u"01"_s, u"2"_s}, {u"03"_s, u"04"_s, u"05"_s}},
};

TEST_P(Notifications, OurWritesAreHeardAtOnceAlsoAfterTheSessionWasLost)
{
    StoreBuilder store(db());
    for (const QString &number : {u"01"_s, u"02"_s, u"03"_s, u"04"_s, u"05"_s})
        store.mesaOcupada(number);
    openScreen({}, [&](TfrmJuntarMesa &form) {
        LiveListPoller &poller = *form.livePoller;
        const QString firstSession = rdmJuntarMesa->adcJuntarMesa.database().connectionName();
        // The poller reports the name of the connection it is subscribed on. Comparing it with the
        // screen's own connection shows that notices arrive on the session the screen uses.
        ASSERT_EQ(poller.listeningSession(), firstSession);
        expectHeard(form, FirstGroup);

        // The server ends the screen's session; the next look connects again and listens.
        db().exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                 "WHERE datname = current_database() AND pid <> pg_backend_pid()"));
        // The previous step left the poll at one hour. The loss has to be found by a look, so the
        // short interval is restored first.
        poller.setInterval(200ms);
        // The name may be empty while no session is subscribed, and an empty name also differs
        // from the first one. Both conditions are needed to know that a new session is listening.
        ASSERT_TRUE(eventually([&] {
            return !poller.listeningSession().isEmpty()
                && poller.listeningSession() != firstSession;
        }));
        EXPECT_EQ(poller.listeningSession(),
                  rdmJuntarMesa->adcJuntarMesa.database().connectionName());
        EXPECT_FALSE(form.lblListNotice->isVisible()) << "the lists follow again";
        for (const HeardWrite &write : AfterTheSessionWasLost)
            expectHeard(form, write);
    });
}

// The second opening takes up the first one's session, subscribed already, and hears as well.
TEST_P(Notifications, ASecondOpeningOnTheSameSessionHearsThemToo)
{
    StoreBuilder store(db());
    for (const QString &number : {u"01"_s, u"02"_s, u"03"_s, u"04"_s, u"05"_s})
        store.mesaOcupada(number);
    QString firstSession;
    // The first screen opens and closes just to leave its session behind; the name is carried out
    // of the callback for comparison with the second opening.
    openScreen({},
               [&](TfrmJuntarMesa &form) { firstSession = form.livePoller->listeningSession(); });
    ASSERT_FALSE(firstSession.isEmpty());
    openScreen({}, [&](TfrmJuntarMesa &form) {
        EXPECT_EQ(form.livePoller->listeningSession(), firstSession)
            << "the session was taken up again";
        // With the poll out of the way, the change can arrive only if the second form's poller
        // receives notices on a session that was subscribed before it existed.
        expectHeard(form, FirstGroup);
    });
}

// The test ends sessions with PostgreSQL's own functions and relies on its notifications, so it
// runs on that engine alone.
INSTANTIATE_TEST_SUITE_P(Engines, Notifications, ::testing::Values(Engine::PostgreSQL), engineName);

} // namespace
