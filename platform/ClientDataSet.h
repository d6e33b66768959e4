#pragma once

#include "platform/DataPacket.h"

#include <QObject>
#include <optional>

namespace juntamesa {

// An in-memory data set: a whole data packet (or an empty set of declared columns) kept in the
// order of its index field, with a current row, Eof/Bof flags and insert/delete editing.
class ClientDataSet : public QObject
{
    Q_OBJECT

public:
    explicit ClientDataSet(QObject *parent = nullptr);

    // Declared (persistent) columns; only while the data set is closed.
    void setFieldDefs(QList<FieldDef> fields);
    const QList<FieldDef> &fields() const { return m_fields; }
    int fieldIndex(const QString &field) const;
    bool hasField(const QString &field) const { return fieldIndex(field) >= 0; }

    // Rows are kept in ascending ordinal order of this field's text; empty keeps load order.
    void setIndexFieldNames(const QString &field);
    const QString &indexFieldNames() const { return m_indexField; }

    void CreateDataSet();
    void setData(const DataPacket &packet);
    DataPacket data() const;
    bool Active() const { return m_active; }
    void Close();

    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty() const { return m_rows.isEmpty(); }
    int RecordCount() const { return int(m_rows.size()); }
    int RecNo() const { return m_current; }
    // Makes a row current, as a click on a bound grid's row does; out of range does nothing.
    void setRecNo(int row);
    bool Locate(const QString &field, const QVariant &value);

    void Insert();
    void setFieldText(const QString &field, const QString &text);
    void Post();
    void Cancel();
    void Delete();

    // While inserting, these read the pending row.
    QString fieldText(const QString &field) const;
    QVariant fieldValue(const QString &field) const;
    QVariant value(int row, int column) const;

    void DisableControls() { ++m_disabledCount; }
    void EnableControls();
    bool ControlsDisabled() const { return m_disabledCount > 0; }

Q_SIGNALS:
    void rowsReset();
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void currentRowChanged(int row);

private:
    using Row = QList<QVariant>;

    template<typename... Args, typename... Values>
    void notify(void (ClientDataSet::*signal)(Args...), Values... values)
    {
        if (m_disabledCount == 0)
            (this->*signal)(values...);
    }

    int columnOf(const QString &field) const;
    int indexColumnIn(const QList<FieldDef> &fields) const;
    bool keyLess(const Row &left, const Row &right) const;
    int insertPosition(const Row &row) const;
    void insertRow(int position, Row row);
    void removeRow(int position);
    void setCurrent(int row);
    void open(QList<FieldDef> fields, QList<Row> rows);
    void sortKeepingCurrent();
    void postPending();
    void editCurrent(int column, QVariant value);
    const Row *currentValues() const;

    QList<FieldDef> m_declared;
    QList<FieldDef> m_fields;
    QList<Row> m_rows;
    std::optional<Row> m_pending;
    QString m_indexField;
    int m_indexColumn = -1;
    int m_current = -1;
    bool m_active = false;
    bool m_eof = true;
    bool m_bof = true;
    int m_disabledCount = 0;
};

} // namespace juntamesa
