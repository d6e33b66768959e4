#pragma once

#include <QAbstractTableModel>

namespace juntamesa {

class ClientDataSet;

// A read-only table model over a client data set: its rows in the data set's order, the chosen
// columns, following its changes and its current row while its controls are enabled.
class ClientDataSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Column
    {
        QString field;
        QString title;
    };

    ClientDataSetModel(ClientDataSet *dataSet, QList<Column> columns,
                       Qt::Alignment alignment = Qt::AlignCenter, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The data set's current row as this model last heard of it; -1 when none.
    int currentRow() const { return m_currentRow; }

Q_SIGNALS:
    void currentIndexChanged(const QModelIndex &current);

private:
    void connectDataSet();
    void reset();
    void setCurrentRow(int row);

    ClientDataSet *m_dataSet;
    QList<Column> m_columns;
    Qt::Alignment m_alignment;
    // Rows the views know of; it changes only with the notifications that announce it.
    int m_rowCount = 0;
    int m_currentRow = -1;
};

} // namespace juntamesa
