/*
 * Checks a sorted in-memory data set and the item model that shows it: row order, cursor moves,
 * inserts, deletes, searches, loading, error texts and change signals. Small helpers build
 * two-column packets, load them under an index and read back whole columns, so that a test can
 * compare lists of texts after its calls. Rules with many variants run from tables of named cases
 * through parameterised tests, each case on a new data set. The model tests share a fixture that
 * attaches the model before the data arrives and compares both sides after edits.
 */
#include "platform/ClientDataSet.h"
#include "platform/ClientDataSetModel.h"
#include "platform/DatabaseError.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <type_traits>

using namespace juntamesa;
using namespace Qt::StringLiterals;

// Has to stand outside the unnamed namespace: gtest finds PrintTo through the namespace of the
// argument's type, and QString lives in the global one.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

const QString kMesa = u"MESA"_s;
const QString kLugares = u"LUGARES"_s;

// The order counts, because mesas() passes its row values by position.
QList<FieldDef> mesaFields()
{
    return {{kMesa, FieldType::String, 10}, {kLugares, FieldType::Integer, 0}};
}

// Tables keyed by MESA; LUGARES holds each row's load position, to tell equal keys apart.
DataPacket mesas(const QStringList &keys)
{
    DataPacket packet(mesaFields());
    for (int i = 0; i < keys.size(); ++i)
        packet.appendRow({keys.at(i), i + 1});
    return packet;
}

// The index is set before the data, so once setData returns the rows are in index order and the
// first of them is current. An empty index name keeps load order.
void load(ClientDataSet &ds, const QStringList &keys, const QString &index = kMesa)
{
    ds.setIndexFieldNames(index);
    ds.setData(mesas(keys));
}

// Insert has to come first: without it setFieldText would change the current row instead of a new
// one. After Post the new row stands at its sorted place and is the current one.
void insertMesa(ClientDataSet &ds, const QString &key, int lugares)
{
    ds.Insert();
    ds.setFieldText(kMesa, key);
    ds.setFieldText(kLugares, QString::number(lugares));
    ds.Post();
}

// The texts of one column in the data set's order, read without moving the current row.
QStringList columnTexts(const ClientDataSet &ds, const QString &field)
{
    QStringList texts;
    for (int row = 0; row < ds.RecordCount(); ++row)
        texts << fieldText(ds.value(row, ds.fieldIndex(field)));
    return texts;
}

QStringList modelTexts(const QAbstractItemModel &model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, column).data().toString();
    return texts;
}

// The screen's loop; stops one row past the count so a missing Eof fails instead of hanging.
QStringList visitAll(ClientDataSet &ds)
{
    QStringList seen;
    ds.First();
    while (!ds.Eof() && seen.size() <= ds.RecordCount()) {
        seen << ds.fieldText(kMesa);
        ds.Next();
    }
    return seen;
}

// Table cases print by name in failure messages.
template<typename Case>
requires std::is_same_v<decltype(Case::name), const char *>
void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

// Gives empty text when the action throws nothing, so a missing error shows up as a mismatch with
// the expected message. Exceptions of other types pass through and fail the test.
QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const DatabaseError &error) {
        return error.message();
    }
    return {};
}

// ---- Index order ----

struct OrderCase
{
    const char *name;
    QStringList loaded;
    // Empty for no index.
    QString index;
    QStringList expected;
};

class IndexOrder : public testing::TestWithParam<OrderCase>
{
};

TEST_P(IndexOrder, KeepsRowsInOrderOfTheIndexText)
{
    ClientDataSet ds;
    load(ds, GetParam().loaded, GetParam().index);
    EXPECT_EQ(columnTexts(ds, kMesa), GetParam().expected);
    EXPECT_EQ(ds.RecNo(), 0);
    EXPECT_EQ(ds.fieldText(kMesa), GetParam().expected.first());
}

// Keys compare as text, character by character and not as numbers: 10 comes before 9 because the
// character 1 is lower than 9. Capitals have lower codes than small letters, so B comes before a.
const OrderCase orderCases[] = {
    {"TextKeysSortOrdinally",
     {u"9"_s, u"10"_s, u"02"_s, u"01"_s},
     kMesa,
     {u"01"_s, u"02"_s, u"10"_s, u"9"_s}},
    {"IndexNameIgnoresCase", {u"9"_s, u"10"_s, u"01"_s}, u"mesa"_s, {u"01"_s, u"10"_s, u"9"_s}},
    {"UpperCaseBeforeLowerCase", {u"b"_s, u"a"_s, u"B"_s}, kMesa, {u"B"_s, u"a"_s, u"b"_s}},
    {"NoIndexKeepsLoadOrder", {u"9"_s, u"10"_s, u"01"_s}, {}, {u"9"_s, u"10"_s, u"01"_s}},
};

// The last argument names each test after its case. gtest needs these names to be unique within
// the suite and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(ClientDataSet, IndexOrder, testing::ValuesIn(orderCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ClientDataSetIndex, EqualKeysKeepLoadOrder)
{
    ClientDataSet ds;
    // The load positions are 1 to 4, so the two rows with key 1 hold 2 and 4, and those with key 2
    // hold 1 and 3. A sort that is not stable could swap the numbers within a pair.
    load(ds, {u"2"_s, u"1"_s, u"2"_s, u"1"_s});
    EXPECT_EQ(columnTexts(ds, kLugares), (QStringList {u"2"_s, u"4"_s, u"1"_s, u"3"_s}));
}

TEST(ClientDataSetIndex, PostedRowTakesItsPlaceAfterEqualKeys)
{
    ClientDataSet ds;
    ds.setFieldDefs(mesaFields());
    ds.setIndexFieldNames(kMesa);
    // Opens an empty set from the declared fields, so the fields must be set before this call.
    // Once the set is open, setFieldDefs is refused.
    ds.CreateDataSet();
    insertMesa(ds, u"9"_s, 1);
    insertMesa(ds, u"10"_s, 2);
    insertMesa(ds, u"02"_s, 3);
    insertMesa(ds, u"01"_s, 4);
    insertMesa(ds, u"02"_s, 5);

    EXPECT_EQ(columnTexts(ds, kMesa), (QStringList {u"01"_s, u"02"_s, u"02"_s, u"10"_s, u"9"_s}));
    EXPECT_EQ(columnTexts(ds, kLugares), (QStringList {u"4"_s, u"3"_s, u"5"_s, u"2"_s, u"1"_s}));
    // The second 02, with LUGARES 5, goes after the 02 that was already there with 3. That puts it
    // at row 2, counted from 0, and Post leaves the cursor on it.
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(ds.fieldText(kLugares), u"5"_s);
    EXPECT_FALSE(ds.Eof());
    EXPECT_FALSE(ds.Bof());
}

TEST(ClientDataSetIndex, CancelDropsThePendingRow)
{
    ClientDataSet ds;
    load(ds, {u"01"_s, u"02"_s});
    ds.Last();
    ds.Insert();
    ds.setFieldText(kMesa, u"00"_s);
    // The pending row is already the current one for reads, before any Post. Cancel then brings
    // back the row that was current before Insert, here 02.
    EXPECT_EQ(ds.fieldText(kMesa), u"00"_s);
    ds.Cancel();
    EXPECT_EQ(columnTexts(ds, kMesa), (QStringList {u"01"_s, u"02"_s}));
    EXPECT_EQ(ds.fieldText(kMesa), u"02"_s);
}

TEST(ClientDataSetIndex, MovingAwayPostsThePendingRow)
{
    ClientDataSet ds;
    load(ds, {u"01"_s, u"09"_s});
    ds.Insert();
    ds.setFieldText(kMesa, u"05"_s);
    // No Post is called: the move itself stores the pending 05 at its sorted place and then goes
    // to the first row.
    ds.First();
    EXPECT_EQ(columnTexts(ds, kMesa), (QStringList {u"01"_s, u"05"_s, u"09"_s}));
    EXPECT_EQ(ds.fieldText(kMesa), u"01"_s);
}

TEST(ClientDataSetIndex, ChangingTheIndexResortsOnTheSameRecord)
{
    ClientDataSet ds;
    load(ds, {u"9"_s, u"10"_s, u"01"_s}, {});
    ASSERT_TRUE(ds.Locate(kMesa, u"10"_s));
    ds.setIndexFieldNames(kMesa);
    EXPECT_EQ(columnTexts(ds, kMesa), (QStringList {u"01"_s, u"10"_s, u"9"_s}));
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(ds.fieldText(kMesa), u"10"_s);
}

TEST(ClientDataSetIndex, EditedKeyMovesTheCurrentRow)
{
    ClientDataSet ds;
    load(ds, {u"01"_s, u"02"_s, u"10"_s});
    // No Insert comes before this, so the text goes into the current row, 01. Its new key 05 sorts
    // after 02, the row moves from 0 to 1, and the cursor moves with it, as the unchanged LUGARES
    // value 1 shows.
    ds.setFieldText(kMesa, u"05"_s);
    EXPECT_EQ(columnTexts(ds, kMesa), (QStringList {u"02"_s, u"05"_s, u"10"_s}));
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(ds.fieldText(kLugares), u"1"_s);
}

// ---- Delete ----

struct DeleteCase
{
    const char *name;
    QStringList rows;
    QString deleted;
    // Counted from 0; -1 when no row is left.
    int recNo;
    QString current;
};

class DeleteCursor : public testing::TestWithParam<DeleteCase>
{
};

TEST_P(DeleteCursor, LeavesTheExpectedCurrentRow)
{
    const DeleteCase &c = GetParam();
    ClientDataSet ds;
    load(ds, c.rows);
    ASSERT_TRUE(ds.Locate(kMesa, c.deleted));
    ds.Delete();
    EXPECT_EQ(ds.RecordCount(), c.rows.size() - 1);
    EXPECT_EQ(ds.RecNo(), c.recNo);
    EXPECT_EQ(ds.fieldText(kMesa), c.current);
    // Deleting the last row steps back to the one before without setting Eof. Eof and Bof turn
    // true here only when nothing is left, and a loop that deletes until Eof relies on that to
    // empty the set.
    EXPECT_EQ(ds.Eof(), ds.IsEmpty());
    EXPECT_EQ(ds.Bof(), ds.IsEmpty());
}

const DeleteCase deleteCases[] = {
    {"MiddleRowMakesTheFollowingCurrent", {u"01"_s, u"02"_s, u"10"_s}, u"02"_s, 1, u"10"_s},
    {"FirstRowMakesTheFollowingCurrent", {u"01"_s, u"02"_s, u"10"_s}, u"01"_s, 0, u"02"_s},
    {"LastRowMakesThePreviousCurrent", {u"01"_s, u"02"_s, u"10"_s}, u"10"_s, 1, u"02"_s},
    {"OnlyRowLeavesNoCurrent", {u"01"_s}, u"01"_s, -1, {}},
};

INSTANTIATE_TEST_SUITE_P(ClientDataSet, DeleteCursor, testing::ValuesIn(deleteCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ClientDataSetDelete, LoopMovesEveryRowInIndexOrder)
{
    ClientDataSet available;
    load(available, {u"9"_s, u"10"_s, u"02"_s, u"01"_s});
    ClientDataSet selected;
    selected.setFieldDefs(mesaFields());
    selected.setIndexFieldNames(kMesa);
    selected.CreateDataSet();

    QStringList moved;
    available.First();
    // The second condition ends the loop at five entries, one more than the rows loaded, so a
    // Delete that never leads to Eof fails the comparison below instead of hanging.
    while (!available.Eof() && moved.size() < 5) {
        moved << available.fieldText(kMesa);
        // Both values must be read before Delete, which makes the following row current. For the
        // same reason the loop has no Next: adding one would skip rows.
        insertMesa(selected, available.fieldText(kMesa), available.fieldValue(kLugares).toInt());
        available.Delete();
    }

    const QStringList ordered {u"01"_s, u"02"_s, u"10"_s, u"9"_s};
    EXPECT_EQ(moved, ordered);
    EXPECT_TRUE(available.IsEmpty());
    EXPECT_EQ(columnTexts(selected, kMesa), ordered);
    EXPECT_EQ(columnTexts(selected, kLugares), (QStringList {u"4"_s, u"3"_s, u"2"_s, u"1"_s}));
}

TEST(ClientDataSetDelete, WhileInsertingCancelsTheInsert)
{
    ClientDataSet ds;
    load(ds, {u"01"_s, u"02"_s});
    // Delete drops the pending row only, and neither of the two stored rows is removed.
    ds.Insert();
    ds.Delete();
    EXPECT_EQ(columnTexts(ds, kMesa), (QStringList {u"01"_s, u"02"_s}));
}

// ---- Eof / Bof ----

struct MoveCase
{
    const char *name;
    QStringList rows;
    const char *moves; // F First, L Last, N Next, P Prior
    bool bof;
    bool eof;
    int recNo;
};

class EofBof : public testing::TestWithParam<MoveCase>
{
};

TEST_P(EofBof, FlagsAndRowAfterMoves)
{
    const MoveCase &c = GetParam();
    ClientDataSet ds;
    load(ds, c.rows);
    // Runs to the string's closing zero. An empty string makes no move, so such a case checks the
    // state right after loading.
    for (const char *move = c.moves; *move; ++move) {
        switch (*move) {
        case 'F':
            ds.First();
            break;
        case 'L':
            ds.Last();
            break;
        case 'N':
            ds.Next();
            break;
        case 'P':
            ds.Prior();
            break;
        }
    }
    EXPECT_EQ(ds.Bof(), c.bof);
    EXPECT_EQ(ds.Eof(), c.eof);
    EXPECT_EQ(ds.RecNo(), c.recNo);
}

const QStringList threeRows {u"a"_s, u"b"_s, u"c"_s};

// Next on the last row leaves the row number as it is and changes just the flags: LN ends on row 2
// with Eof set. A Prior after that clears Eof and goes to row 1, as LNP shows. On an empty set
// both flags stay true and the row stays -1 whatever the moves.
const MoveCase moveCases[] = {
    {"EmptyIsAtBothEnds", {}, "", true, true, -1},
    {"EmptyStaysAtBothEndsWhenMoved", {}, "FNLP", true, true, -1},
    {"OpenStartsOnTheFirstRow", threeRows, "", true, false, 0},
    {"FirstSetsBofOnly", threeRows, "LF", true, false, 0},
    {"NextClearsBof", threeRows, "FN", false, false, 1},
    {"NextOnTheLastRowSetsEofAndStays", threeRows, "LN", false, true, 2},
    {"LastSetsEofOnly", threeRows, "L", false, true, 2},
    {"PriorOnTheFirstRowSetsBof", threeRows, "FNPP", true, false, 0},
    {"PriorClearsEof", threeRows, "LNP", false, false, 1},
    {"NextOnTheOnlyRowSetsEof", {u"a"_s}, "N", false, true, 0},
};

INSTANTIATE_TEST_SUITE_P(ClientDataSet, EofBof, testing::ValuesIn(moveCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ClientDataSetEof, WhileNotEofVisitsEveryRowOnce)
{
    ClientDataSet ds;
    load(ds, threeRows);
    // Leaves Eof set and the cursor at the end, so the visit gets all three rows only if First
    // clears the flag and goes back. Arriving on the last row by Next must not set Eof yet, or c
    // would be missed.
    ds.Last();
    EXPECT_EQ(visitAll(ds), threeRows);
}

// ---- Locate ----

struct LocateCase
{
    const char *name;
    QString field;
    QVariant value;
    bool found;
    int recNo;
};

class Locate : public testing::TestWithParam<LocateCase>
{
};

// Rows in index order: 01 (3), 02 (2), 02 (4), A1 (1); the search starts on the last row.
TEST_P(Locate, FindsTheFirstExactMatchOrStays)
{
    const LocateCase &c = GetParam();
    ClientDataSet ds;
    load(ds, {u"A1"_s, u"02"_s, u"01"_s, u"02"_s});
    // Sets Eof, which makes the two outcomes easy to tell apart: a match clears the flag, a failed
    // search leaves flag and row untouched. It also shows that the search covers rows before the
    // current one.
    ds.Last();
    EXPECT_EQ(ds.Locate(c.field, c.value), c.found);
    EXPECT_EQ(ds.RecNo(), c.recNo);
    EXPECT_EQ(ds.Eof(), !c.found);
    // Holds even for 01, found at row 0: being on the first row is not enough for Bof after a
    // search.
    EXPECT_FALSE(ds.Bof());
}

// The number field is compared through its text, so the text 4 finds the second 02 at row 2. For
// the key 02 itself the answer is row 1, the first of the two in index order.
const LocateCase locateCases[] = {
    {"ExactTextIsFound", kMesa, u"01"_s, true, 0},
    {"FirstOfEqualValuesInIndexOrder", kMesa, u"02"_s, true, 1},
    {"NumberFieldMatchesItsText", kLugares, u"4"_s, true, 2},
    {"FieldNameIgnoresCase", u"mesa"_s, u"02"_s, true, 1},
    {"LetterCaseMustMatch", kMesa, u"a1"_s, false, 3},
    {"PrefixIsNoMatch", kMesa, u"0"_s, false, 3},
    {"TrailingSpaceIsNoMatch", kMesa, u"01 "_s, false, 3},
};

INSTANTIATE_TEST_SUITE_P(ClientDataSet, Locate, testing::ValuesIn(locateCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Loading ----

TEST(ClientDataSetLoad, PersistentFieldsIgnoreExtraColumnsAndConvertTypes)
{
    // The packet differs from the declared fields in column order, letter case and the type of
    // lugares, and it has one column more. Columns are matched by name without regard to case, and
    // the declared names, order and types win.
    DataPacket packet({{u"obs"_s, FieldType::String, 20},
                       {u"lugares"_s, FieldType::String, 5},
                       {u"mesa"_s, FieldType::String, 10}});
    packet.appendRow({u"janela"_s, u"4"_s, u"07"_s});
    ClientDataSet ds;
    ds.setFieldDefs(mesaFields());
    ds.setData(packet);

    EXPECT_EQ(ds.fields(), mesaFields());
    EXPECT_FALSE(ds.hasField(u"OBS"_s));
    EXPECT_EQ(ds.fieldText(kMesa), u"07"_s);
    // The type is checked separately because toInt would give 4 for the text as well.
    EXPECT_EQ(ds.fieldValue(kLugares).typeId(), QMetaType::Int);
    EXPECT_EQ(ds.fieldValue(kLugares).toInt(), 4);
    EXPECT_EQ(ds.data().fields(), mesaFields());
}

TEST(ClientDataSetLoad, MissingPersistentFieldKeepsTheDataSetClosed)
{
    DataPacket packet({{kMesa, FieldType::String, 10}});
    packet.appendRow({u"01"_s});
    ClientDataSet ds;
    ds.setFieldDefs(mesaFields());
    // A declared field without a column in the packet makes setData throw, and the data set is
    // left closed and empty, not half loaded.
    EXPECT_EQ(errorOf([&] { ds.setData(packet); }), u"Campo LUGARES não encontrado"_s);
    EXPECT_FALSE(ds.Active());
    EXPECT_TRUE(ds.IsEmpty());
}

TEST(ClientDataSetLoad, WithoutPersistentFieldsTakesThePacketWhole)
{
    const DataPacket packet = mesas({u"9"_s, u"10"_s});
    ClientDataSet ds;
    // With no fields declared the packet's own are taken over, and with no index the rows stay in
    // load order, 9 before 10. That is why data() can equal the packet.
    ds.setData(packet);
    EXPECT_EQ(ds.fields(), packet.fields());
    EXPECT_EQ(ds.data(), packet);
}

TEST(ClientDataSetLoad, CloseEmptiesAndReadsAsEmpty)
{
    ClientDataSet ds;
    load(ds, threeRows);
    ds.Close();
    EXPECT_FALSE(ds.Active());
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_TRUE(ds.Eof());
    EXPECT_TRUE(ds.Bof());
    // Reading a field after Close gives empty text and does not throw.
    EXPECT_EQ(ds.fieldText(kMesa), QString());
}

// ---- Reading fields ----

TEST(ClientDataSetRead, EmptyDataSetAndNullValuesReadAsEmptyText)
{
    ClientDataSet ds;
    ds.setFieldDefs(mesaFields());
    ds.CreateDataSet();
    // A declared field reads as empty text when there is no row. An undeclared name throws even
    // then, as the error cases below check.
    EXPECT_EQ(ds.fieldText(kMesa), QString());
    EXPECT_TRUE(ds.fieldValue(kLugares).isNull());

    ds.Insert();
    ds.setFieldText(kMesa, u"01"_s);
    ds.Post();
    // LUGARES was not given a value before Post, so it is null in the stored row and reads as
    // empty text.
    EXPECT_EQ(ds.fieldText(u"lugares"_s), QString());
    EXPECT_EQ(ds.fieldText(u"mesa"_s), u"01"_s);
}

struct ErrorCase
{
    const char *name;
    // Gets a new, closed data set and does its own setup, so the expected message must come from
    // the last call in it.
    std::function<void(ClientDataSet &)> action;
    QString message;
};

class Errors : public testing::TestWithParam<ErrorCase>
{
};

TEST_P(Errors, ThrowTheirMessage)
{
    ClientDataSet ds;
    EXPECT_EQ(errorOf([&] { GetParam().action(ds); }), GetParam().message);
}

// Each action brings the data set into the one state where its last call must fail. Loading an
// empty list gives an open set without rows, so Delete and setFieldText report the missing record
// and not a closed set. Declaring fields without creating or loading leaves the set closed, which
// is what Insert needs to fail.
const ErrorCase errorCases[] = {
    {"CreateWithoutFields", [](ClientDataSet &ds) { ds.CreateDataSet(); },
     u"Nenhum campo declarado para criar o conjunto de dados."_s},
    {"ReadMissingFieldOnEmptySet",
     [](ClientDataSet &ds) {
         ds.setFieldDefs(mesaFields());
         ds.CreateDataSet();
         ds.fieldText(u"GARCOM"_s);
     },
     u"Campo 'GARCOM' não encontrado."_s},
    {"ReadMissingField",
     [](ClientDataSet &ds) {
         load(ds, threeRows);
         ds.fieldText(u"GARCOM"_s);
     },
     u"Campo 'GARCOM' não encontrado."_s},
    {"LocateMissingField",
     [](ClientDataSet &ds) {
         load(ds, threeRows);
         ds.Locate(u"GARCOM"_s, u"a"_s);
     },
     u"Campo 'GARCOM' não encontrado."_s},
    {"IndexOnMissingField",
     [](ClientDataSet &ds) {
         load(ds, threeRows);
         ds.setIndexFieldNames(u"GARCOM"_s);
     },
     u"Campo 'GARCOM' não encontrado."_s},
    {"DeleteOnEmptySet",
     [](ClientDataSet &ds) {
         load(ds, {});
         ds.Delete();
     },
     u"Não há registro para excluir."_s},
    {"PostWithoutInsert",
     [](ClientDataSet &ds) {
         load(ds, threeRows);
         ds.Post();
     },
     u"Não há registro em inclusão para gravar."_s},
    {"EditWithoutCurrentRow",
     [](ClientDataSet &ds) {
         load(ds, {});
         ds.setFieldText(kMesa, u"01"_s);
     },
     u"Não há registro atual para alterar."_s},
    {"InsertWhenClosed",
     [](ClientDataSet &ds) {
         ds.setFieldDefs(mesaFields());
         ds.Insert();
     },
     u"O conjunto de dados não está aberto."_s},
    {"ChangeFieldsWhenOpen",
     [](ClientDataSet &ds) {
         // Once rows are loaded the fields are fixed; even the same list of fields is refused.
         load(ds, threeRows);
         ds.setFieldDefs(mesaFields());
     },
     u"Os campos não podem ser alterados com o conjunto de dados aberto."_s},
};

INSTANTIATE_TEST_SUITE_P(ClientDataSet, Errors, testing::ValuesIn(errorCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Model ----

class ModelTest : public testing::Test
{
protected:
    // The body runs after the members are built, so the model is attached to a closed data set and
    // has to pick up the three rows from this load. In index order they are 01, 02 and 10, with
    // LUGARES 2, 3 and 1.
    ModelTest() { load(ds, {u"10"_s, u"01"_s, u"02"_s}); }

    // Compares both columns and the current row. The data set side is read by row number, so the
    // check itself does not move the cursor.
    void expectModelFollows()
    {
        EXPECT_EQ(modelTexts(model, 0), columnTexts(ds, kMesa));
        EXPECT_EQ(modelTexts(model, 1), columnTexts(ds, kLugares));
        EXPECT_EQ(model.currentRow(), ds.RecNo());
    }

    ClientDataSet ds;
    // Must be declared after ds, whose address it takes: members are built in this order and
    // destroyed in reverse, so the data set outlives the model.
    ClientDataSetModel model {&ds, {{kMesa, u"Mesa"_s}, {kLugares, u"Lugares"_s}}};
};

TEST_F(ModelTest, ShowsTitlesCentredTextAndIsReadOnly)
{
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), u"Mesa"_s);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), u"Lugares"_s);
    EXPECT_EQ(modelTexts(model, 0), (QStringList {u"01"_s, u"02"_s, u"10"_s}));
    EXPECT_EQ(modelTexts(model, 1), (QStringList {u"2"_s, u"3"_s, u"1"_s}));
    const QModelIndex cell = model.index(0, 0);
    EXPECT_EQ(cell.data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    EXPECT_FALSE(model.flags(cell).testFlag(Qt::ItemIsEditable));

    const ClientDataSetModel left(&ds, {{kMesa, u"Mesa"_s}}, Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(left.index(0, 0).data(Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignLeft | Qt::AlignVCenter));
}

TEST_F(ModelTest, StaysConsistentThroughEdits)
{
    // Set up before the first edit so that it watches all the signals that follow. In Fatal mode
    // an inconsistent signal or row count aborts the run.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    insertMesa(ds, u"05"_s, 4);
    ASSERT_EQ(inserted.count(), 1);
    // Argument 1 of rowsInserted and rowsRemoved is the first row affected. 05 goes between 02 and
    // 10, so the model reports one insertion at row 2, its sorted place.
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 2);
    expectModelFollows();

    insertMesa(ds, u"00"_s, 5);
    expectModelFollows();

    ASSERT_TRUE(ds.Locate(kMesa, u"02"_s));
    ds.Delete();
    ASSERT_EQ(removed.count(), 1);
    // The insert of 00 moved 02 from row 1 to row 2, so 2 is the row that must be reported.
    EXPECT_EQ(removed.at(0).at(1).toInt(), 2);
    expectModelFollows();

    ds.setFieldText(kLugares, u"8"_s);
    // The spy has counted from the start, so this also shows that the two inserts and the delete
    // sent no dataChanged. Editing a column outside the index changes the row in place.
    EXPECT_EQ(changed.count(), 1);
    // Editing the key moves the current row from 2 to the end, so the order of the model's rows
    // has to change as well.
    ds.setFieldText(kMesa, u"99"_s);
    expectModelFollows();

    ds.Last();
    ds.Delete();
    // From here the whole content is replaced: the index is dropped, new rows are loaded over the
    // open set, and Close leaves none. The model must follow each of these as well as single-row
    // edits.
    ds.setIndexFieldNames({});
    ds.setData(mesas({u"3"_s, u"1"_s}));
    expectModelFollows();
    ds.Close();
    expectModelFollows();
}

TEST_F(ModelTest, CurrentRowFollowsTheDataSet)
{
    QSignalSpy current(&model, &ClientDataSetModel::currentIndexChanged);
    ds.Last();
    EXPECT_EQ(model.currentRow(), 2);
    ASSERT_FALSE(current.isEmpty());
    EXPECT_EQ(current.last().at(0).value<QModelIndex>().row(), 2);

    // Removes 10, the last row, so the cursor steps back to row 1.
    ds.Delete();
    EXPECT_EQ(model.currentRow(), 1);
    ASSERT_TRUE(ds.Locate(kMesa, u"01"_s));
    EXPECT_EQ(model.currentRow(), 0);
    ds.Delete();
    ds.Delete();
    EXPECT_EQ(model.currentRow(), -1);
    // With no rows left, the last signal carries an invalid index, the counterpart of row -1.
    EXPECT_FALSE(current.last().at(0).value<QModelIndex>().isValid());
}

TEST_F(ModelTest, DisabledControlsHoldNotificationsUntilEnabledAgain)
{
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy current(&model, &ClientDataSetModel::currentIndexChanged);

    ds.DisableControls();
    // Calls nest: two DisableControls need two EnableControls before the model is told anything.
    ds.DisableControls();
    insertMesa(ds, u"05"_s, 4);
    insertMesa(ds, u"06"_s, 5);
    ds.First();
    ds.Delete();
    ds.setFieldText(kLugares, u"9"_s);
    ds.Last();
    ds.EnableControls();
    EXPECT_TRUE(ds.ControlsDisabled());

    EXPECT_EQ(inserted.count() + removed.count() + changed.count() + reset.count(), 0);
    EXPECT_TRUE(current.isEmpty());
    // The data set now holds 02, 05, 06 and 10 with the last one current, but the model still
    // answers with the three rows and the current row 0 from before. Views therefore see a
    // consistent old state until the outer EnableControls.
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.currentRow(), 0);

    ds.EnableControls();
    EXPECT_FALSE(ds.ControlsDisabled());
    // One reset stands for all the held changes: two inserts, a delete and an edit. The current
    // row is announced too, so that a view can select row 3 again after the reset.
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), 4);
    expectModelFollows();
    EXPECT_EQ(model.currentRow(), 3);
    ASSERT_FALSE(current.isEmpty());
    EXPECT_EQ(current.last().at(0).value<QModelIndex>().row(), 3);
}

} // namespace
