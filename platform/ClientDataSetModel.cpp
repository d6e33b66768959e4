/*
 * Presents a data set to Qt views and keeps them in step with it by turning its signals into model
 * notifications. The data set announces a row change before and after it happens, and the pair is
 * mapped to the begin and end calls a model must make. Cell values are fetched from the data set
 * on demand, while the row count is a private copy that moves only between those calls.
 */
#include "platform/ClientDataSetModel.h"

#include "platform/ClientDataSet.h"

namespace juntamesa {

// The count and current row are copied before connecting, so the first signal starts from matching
// numbers.
ClientDataSetModel::ClientDataSetModel(ClientDataSet *dataSet, QList<Column> columns,
                                       Qt::Alignment alignment, QObject *parent)
    : QAbstractTableModel(parent)
    , m_dataSet(dataSet)
    , m_columns(std::move(columns))
    , m_alignment(alignment)
    , m_rowCount(dataSet->RecordCount())
    , m_currentRow(dataSet->RecNo())
{
    connectDataSet();
}

int ClientDataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int ClientDataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ClientDataSetModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::TextAlignmentRole)
        return m_alignment.toInt();
    if (role != Qt::DisplayRole)
        return {};
    const int column = m_dataSet->fieldIndex(m_columns.at(index.column()).field);
    return fieldText(m_dataSet->value(index.row(), column));
}

QVariant ClientDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < m_columns.size())
        return m_columns.at(section).title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

void ClientDataSetModel::connectDataSet()
{
    connect(m_dataSet, &ClientDataSet::rowsReset, this, &ClientDataSetModel::reset);
    connect(m_dataSet, &ClientDataSet::rowAboutToBeInserted, this,
            [this](int row) { beginInsertRows({}, row, row); });
    connect(m_dataSet, &ClientDataSet::rowInserted, this, [this] {
        // Counted before endInsertRows, because views may ask for rowCount during that call and
        // must get the new number.
        ++m_rowCount;
        endInsertRows();
    });
    connect(m_dataSet, &ClientDataSet::rowAboutToBeRemoved, this,
            [this](int row) { beginRemoveRows({}, row, row); });
    connect(m_dataSet, &ClientDataSet::rowRemoved, this, [this] {
        --m_rowCount;
        endRemoveRows();
    });
    connect(m_dataSet, &ClientDataSet::rowChanged, this,
            [this](int row) { Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1)); });
    connect(m_dataSet, &ClientDataSet::currentRowChanged, this, &ClientDataSetModel::setCurrentRow);
}

void ClientDataSetModel::reset()
{
    beginResetModel();
    m_rowCount = m_dataSet->RecordCount();
    endResetModel();
    // Comes after the reset, since index() checks the row against rowCount; a row of -1 yields an
    // invalid index.
    setCurrentRow(m_dataSet->RecNo());
}

void ClientDataSetModel::setCurrentRow(int row)
{
    m_currentRow = row;
    Q_EMIT currentIndexChanged(index(row, 0));
}

} // namespace juntamesa
