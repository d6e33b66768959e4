#include "client/TDBGrid.h"

#include "platform/ClientDataSet.h"
#include "platform/ClientDataSetModel.h"
#include "shared/controls/ScreenColors.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace juntamesa {

TDBGrid::TDBGrid(QWidget *parent) : QTableView(parent)
{
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setShowGrid(false);
    setTabKeyNavigation(true);
    setWordWrap(false);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    // The vertical scroll bar is always there, so the panel cuts it off whatever the row count.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TDBGrid::setDataSource(ClientDataSet *dataSet, ClientDataSetModel *model)
{
    m_dataSet = dataSet;
    setModel(model);
    connect(model, &ClientDataSetModel::currentIndexChanged, this, &TDBGrid::followCurrentRow);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (m_dataSet && current.isValid() && !m_dataSet->ControlsDisabled())
                    m_dataSet->setRecNo(current.row());
            });
    followCurrentRow(model->index(model->currentRow(), 0));
}

void TDBGrid::followCurrentRow(const QModelIndex &current)
{
    if (!current.isValid()) {
        selectionModel()->clear();
        return;
    }
    selectionModel()->setCurrentIndex(
        current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(current);
}

void TDBGrid::SetDefaultColors(bool)
{
    QPalette colors = palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        colors.setColor(group, QPalette::Base, ScreenColors::white);
        colors.setColor(group, QPalette::Text, Qt::black);
        colors.setColor(group, QPalette::Highlight, ScreenColors::accent);
        colors.setColor(group, QPalette::HighlightedText, ScreenColors::white);
    }
    setPalette(colors);
}

void TDBGrid::keyPressEvent(QKeyEvent *event)
{
    int key = event->key();
    if (m_onKeyDown)
        m_onKeyDown(key, event->modifiers());
    if (key == 0) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// Tab and Shift+Tab move between the grid's cells and never take the focus to another control,
// not even from an empty grid or its last cell.
bool TDBGrid::focusNextPrevChild(bool next)
{
    const QModelIndex target = moveCursor(next ? MoveNext : MovePrevious, Qt::NoModifier);
    if (target.isValid())
        setCurrentIndex(target);
    return true;
}

} // namespace juntamesa
