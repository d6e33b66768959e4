/*
 * Keeps a table of rows in memory with a current row, an optional index field and at most one row
 * being inserted. That row stays in m_pending, outside m_rows, until Post() places it; moving,
 * searching and re-indexing post it first, while Close(), Cancel(), Delete() and opening new data
 * discard it. With an index field, an open set stays sorted by that field's text, which
 * insertPosition() relies on. Changes are announced through notify(), and m_bof and m_eof record
 * whether a move ran into an end.
 */
#include "platform/ClientDataSet.h"

#include "platform/DatabaseError.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace juntamesa {

namespace {

// Values match when both are NULL or both have the same text, letter case included.
bool sameValue(const QVariant &left, const QVariant &right)
{
    // Comparing isNull() as well keeps NULL from matching an empty text.
    return left.isNull() == right.isNull() && fieldText(left) == fieldText(right);
}

int indexOfName(const QList<FieldDef> &fields, const QString &name)
{
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

ClientDataSet::ClientDataSet(QObject *parent) : QObject(parent) { }

void ClientDataSet::setFieldDefs(QList<FieldDef> fields)
{
    if (m_active)
        throw DatabaseError(
            QStringLiteral("Os campos não podem ser alterados com o conjunto de dados aberto."));
    m_declared = std::move(fields);
    m_fields = m_declared;
}

int ClientDataSet::fieldIndex(const QString &field) const
{
    return indexOfName(m_fields, field);
}

void ClientDataSet::setIndexFieldNames(const QString &field)
{
    postPending();
    // The name is swapped in first because indexColumnIn() reads the member; an unknown field puts
    // the old name back and leaves the order as it was. On a closed set the name is stored
    // unchecked, and open() looks it up.
    const QString previous = std::exchange(m_indexField, field);
    if (!m_active)
        return;
    try {
        m_indexColumn = indexColumnIn(m_fields);
    } catch (const DatabaseError &) {
        m_indexField = previous;
        throw;
    }
    sortKeepingCurrent();
    notify(&ClientDataSet::rowsReset);
}

void ClientDataSet::CreateDataSet()
{
    if (m_declared.isEmpty())
        throw DatabaseError(
            QStringLiteral("Nenhum campo declarado para criar o conjunto de dados."));
    open(m_declared, {});
}

// Declared fields act as a selection: packet columns are matched by name, put in declared order
// and converted to the declared type, and the others are dropped. Without declarations the
// packet's fields and rows are taken as they are. The rows are built before open(), so a missing
// field throws with the present data untouched.
void ClientDataSet::setData(const DataPacket &packet)
{
    if (m_declared.isEmpty()) {
        QList<Row> rows;
        rows.reserve(packet.rowCount());
        for (int r = 0; r < packet.rowCount(); ++r)
            rows.append(packet.row(r));
        open(packet.fields(), std::move(rows));
        return;
    }
    QList<int> source;
    for (const FieldDef &field : std::as_const(m_declared)) {
        const int column = packet.fieldIndex(field.name);
        if (column < 0)
            throw DatabaseError(QStringLiteral("Campo %1 não encontrado").arg(field.name));
        source.append(column);
    }
    QList<Row> rows;
    rows.reserve(packet.rowCount());
    for (int r = 0; r < packet.rowCount(); ++r) {
        Row row;
        row.reserve(source.size());
        for (int c = 0; c < source.size(); ++c)
            row.append(toFieldValue(packet.value(r, source.at(c)), m_declared.at(c).type));
        rows.append(std::move(row));
    }
    open(m_declared, std::move(rows));
}

// Holds the posted rows in their present order; a row still being inserted is left out.
DataPacket ClientDataSet::data() const
{
    DataPacket packet(m_fields);
    packet.reserve(m_rows.size());
    for (const Row &row : m_rows)
        packet.appendRow(row);
    return packet;
}

void ClientDataSet::Close()
{
    m_pending.reset();
    m_rows.clear();
    // Drops fields that came from a packet, so the next setData() may bring different ones.
    m_fields = m_declared;
    m_indexColumn = -1;
    m_current = -1;
    m_active = false;
    m_eof = m_bof = true;
    notify(&ClientDataSet::rowsReset);
}

void ClientDataSet::First()
{
    postPending();
    if (IsEmpty())
        return;
    m_bof = true;
    m_eof = false;
    setCurrent(0);
}

void ClientDataSet::setRecNo(int row)
{
    postPending();
    // Judged after the pending row is posted, which can change both the count and the current row.
    // Rows count from 0.
    if (row < 0 || row >= RecordCount() || row == m_current)
        return;
    m_bof = false;
    m_eof = false;
    setCurrent(row);
}

void ClientDataSet::Last()
{
    postPending();
    if (IsEmpty())
        return;
    m_eof = true;
    m_bof = false;
    setCurrent(RecordCount() - 1);
}

// A step past the last row sets m_eof, not the arrival on it, so a loop that tests it handles the
// last row too. With 3 rows, two calls after First() reach row 2; the third sets m_eof and row 2
// stays current.
void ClientDataSet::Next()
{
    postPending();
    if (m_eof)
        return;
    m_bof = false;
    if (m_current + 1 < RecordCount())
        setCurrent(m_current + 1);
    else
        m_eof = true;
}

void ClientDataSet::Prior()
{
    postPending();
    if (m_bof)
        return;
    m_eof = false;
    if (m_current > 0)
        setCurrent(m_current - 1);
    else
        m_bof = true;
}

// Scans from row 0 and stops at the first match. The value is converted to the column's type
// first, so both sides get their text the same way. Without a match the current row and end flags
// stay, though a pending row has been posted by then.
bool ClientDataSet::Locate(const QString &field, const QVariant &value)
{
    postPending();
    if (!m_active)
        return false;
    const int column = columnOf(field);
    const QVariant key = toFieldValue(value, m_fields.at(column).type);
    for (int r = 0; r < RecordCount(); ++r) {
        if (sameValue(m_rows.at(r).at(column), key)) {
            m_eof = m_bof = false;
            setCurrent(r);
            return true;
        }
    }
    return false;
}

void ClientDataSet::Insert()
{
    if (!m_active)
        throw DatabaseError(QStringLiteral("O conjunto de dados não está aberto."));
    postPending();
    // m_current is left alone, so Cancel() falls back to the row it was on.
    m_pending = Row(m_fields.size());
}

void ClientDataSet::setFieldText(const QString &field, const QString &text)
{
    const int column = columnOf(field);
    QVariant value = toFieldValue(text, m_fields.at(column).type);
    // A row under insertion takes the edit; otherwise the current row is changed at once, with no
    // Post() to follow.
    if (m_pending) {
        (*m_pending)[column] = std::move(value);
        return;
    }
    if (m_current < 0)
        throw DatabaseError(QStringLiteral("Não há registro atual para alterar."));
    editCurrent(column, std::move(value));
}

void ClientDataSet::Post()
{
    if (!m_pending)
        throw DatabaseError(QStringLiteral("Não há registro em inclusão para gravar."));
    Row row = std::move(*m_pending);
    // Emptied before the insertion is announced: a listener that calls back into a method that
    // posts first finds nothing to post again.
    m_pending.reset();
    const int position = insertPosition(row);
    insertRow(position, std::move(row));
    m_eof = m_bof = false;
    setCurrent(position);
}

void ClientDataSet::Cancel()
{
    m_pending.reset();
}

void ClientDataSet::Delete()
{
    // During an insertion the new row is dropped and the stored rows are not touched.
    if (m_pending) {
        Cancel();
        return;
    }
    if (IsEmpty())
        throw DatabaseError(QStringLiteral("Não há registro para excluir."));
    const int deleted = m_current;
    removeRow(deleted);
    if (IsEmpty()) {
        m_eof = m_bof = true;
        setCurrent(-1);
        return;
    }
    // The following row takes the deleted one's place; after the last row, the one before it.
    m_eof = m_bof = false;
    // With 5 rows, deleting row 2 leaves 2 current; deleting row 4 gives min(4, 3) = 3.
    setCurrent(std::min(deleted, RecordCount() - 1));
}

QString ClientDataSet::fieldText(const QString &field) const
{
    // Qualified because the member of the same name hides the free function.
    return juntamesa::fieldText(fieldValue(field));
}

QVariant ClientDataSet::fieldValue(const QString &field) const
{
    // A closed set gives NULL even for an unknown field, while an open one throws for it.
    if (!m_active)
        return {};
    const int column = columnOf(field);
    const Row *values = currentValues();
    return values ? values->at(column) : QVariant();
}

QVariant ClientDataSet::value(int row, int column) const
{
    if (row < 0 || row >= RecordCount() || column < 0 || column >= m_fields.size())
        return {};
    return m_rows.at(row).at(column);
}

void ClientDataSet::EnableControls()
{
    // Extra calls are ignored, so the count cannot fall below zero.
    if (m_disabledCount == 0)
        return;
    if (--m_disabledCount == 0)
        Q_EMIT rowsReset();
}

int ClientDataSet::columnOf(const QString &field) const
{
    const int column = fieldIndex(field);
    if (column < 0)
        throw DatabaseError(QStringLiteral("Campo '%1' não encontrado.").arg(field));
    return column;
}

// Takes the field list as an argument so that open() can check new fields before it replaces
// anything; -1 means no index.
int ClientDataSet::indexColumnIn(const QList<FieldDef> &fields) const
{
    if (m_indexField.isEmpty())
        return -1;
    const int column = indexOfName(fields, m_indexField);
    if (column < 0)
        throw DatabaseError(QStringLiteral("Campo '%1' não encontrado.").arg(m_indexField));
    return column;
}

// Needs an index column. Sorting and insertPosition() must share this order, or the binary search
// would miss the right place.
bool ClientDataSet::keyLess(const Row &left, const Row &right) const
{
    return juntamesa::fieldText(left.at(m_indexColumn))
        < juntamesa::fieldText(right.at(m_indexColumn));
}

int ClientDataSet::insertPosition(const Row &row) const
{
    if (m_indexColumn < 0)
        return RecordCount();
    // After the rows with an equal key, so equal keys keep insertion order.
    const auto place = std::upper_bound(
        m_rows.cbegin(), m_rows.cend(), row,
        [this](const Row &left, const Row &right) { return keyLess(left, right); });
    return int(place - m_rows.cbegin());
}

// Neither this nor removeRow() adjusts m_current, so callers follow with setCurrent().
void ClientDataSet::insertRow(int position, Row row)
{
    notify(&ClientDataSet::rowAboutToBeInserted, position);
    m_rows.insert(position, std::move(row));
    notify(&ClientDataSet::rowInserted, position);
}

void ClientDataSet::removeRow(int position)
{
    notify(&ClientDataSet::rowAboutToBeRemoved, position);
    m_rows.removeAt(position);
    notify(&ClientDataSet::rowRemoved, position);
}

// Announces even an unchanged number, since after Delete() it can stand for another row.
void ClientDataSet::setCurrent(int row)
{
    m_current = row;
    notify(&ClientDataSet::currentRowChanged, row);
}

void ClientDataSet::open(QList<FieldDef> fields, QList<Row> rows)
{
    // The lookup can throw, so it comes first: an unknown index field leaves the old data in
    // place.
    const int indexColumn = indexColumnIn(fields);
    m_pending.reset();
    m_fields = std::move(fields);
    m_rows = std::move(rows);
    m_indexColumn = indexColumn;
    m_active = true;
    m_current = -1;
    sortKeepingCurrent();
    m_current = IsEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = IsEmpty();
    notify(&ClientDataSet::rowsReset);
}

void ClientDataSet::sortKeepingCurrent()
{
    if (m_indexColumn < 0 || IsEmpty())
        return;
    // Maps new places to old ones. Keys C, A, B give 1, 2, 0, so a current row of 0 is found again
    // at place 2.
    QList<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](int left, int right) {
        return keyLess(m_rows.at(left), m_rows.at(right));
    });
    QList<Row> sorted;
    sorted.reserve(m_rows.size());
    for (const int source : std::as_const(order))
        sorted.append(std::move(m_rows[source]));
    m_rows = std::move(sorted);
    m_current = int(order.indexOf(m_current));
    m_eof = m_bof = false;
}

void ClientDataSet::postPending()
{
    if (m_pending)
        Post();
}

void ClientDataSet::editCurrent(int column, QVariant value)
{
    Row &row = m_rows[m_current];
    // Compared before the new value overwrites the old key.
    const bool keyChanged = column == m_indexColumn && !sameValue(row.at(column), value);
    row[column] = std::move(value);
    if (!keyChanged) {
        notify(&ClientDataSet::rowChanged, m_current);
        return;
    }
    // A new key moves the row to its place in index order; it stays the current row.
    Row moved = std::move(row);
    removeRow(m_current);
    // Searched after the removal, so the position suits the shortened list: changing A to D in A,
    // B, C leaves B, C and gives 2, the end.
    const int position = insertPosition(moved);
    insertRow(position, std::move(moved));
    setCurrent(position);
}

// Points into m_pending or m_rows, so the result is good until either changes. A row under
// insertion hides the current one; null means there is neither.
const ClientDataSet::Row *ClientDataSet::currentValues() const
{
    if (m_pending)
        return &*m_pending;
    return m_current >= 0 ? &m_rows.at(m_current) : nullptr;
}

} // namespace juntamesa
