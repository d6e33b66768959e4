#include "client/TDBGrid.h"

#include "client/ScreenColors.h"
#include "platform/ClientDataSet.h"
#include "platform/ClientDataSetModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace juntamesa {

namespace {

// The title row: each title in white on the accent colour, with no border, painted by the
// header itself rather than by a style sheet, which each grid would parse and apply anew.
class TitleHeader : public QHeaderView
{
public:
    explicit TitleHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
    {
        QPalette colors = palette();
        for (const auto role : {QPalette::Base, QPalette::Window, QPalette::Button})
            colors.setColor(role, ScreenColors::white);
        setPalette(colors);
    }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        if (!rect.isValid())
            return;
        painter->fillRect(rect, ScreenColors::accent);
        const QVariant aligned
            = model()->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole);
        const Qt::Alignment alignment
            = aligned.isValid() ? Qt::Alignment(aligned.toInt()) : defaultAlignment();
        const QString title = model()->headerData(logicalIndex, orientation()).toString();
        painter->setFont(font());
        painter->setPen(ScreenColors::white);
        painter->drawText(rect, int(alignment),
                          fontMetrics().elidedText(title, textElideMode(), rect.width()));
    }
};

} // namespace

TDBGrid::TDBGrid(QWidget *parent) : QTableView(parent)
{
    setHorizontalHeader(new TitleHeader(this));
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

// The rows in view are those the panel lets the cashier see, not the whole viewport.
void TDBGrid::keepCurrentRowInView()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || (m_dataSet && m_dataSet->ControlsDisabled()))
        return;
    const QRect seen = viewport()->visibleRegion().boundingRect();
    const QRect row = visualRect(current);
    if (seen.isEmpty() || (row.top() >= seen.top() && row.bottom() <= seen.bottom()))
        return;
    const int rowHeight = qMax(1, row.height());
    const int y
        = row.top() < seen.top() ? seen.top() + rowHeight - 1 : seen.bottom() - rowHeight + 1;
    const int target = rowAt(qBound(seen.top(), y, seen.bottom()));
    if (target >= 0)
        setCurrentIndex(model()->index(target, 0));
}

void TDBGrid::SetDefaultColors(bool)
{
    QPalette colors = palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        colors.setColor(group, QPalette::Base, ScreenColors::white);
        colors.setColor(group, QPalette::Text, Qt::black);
    }
    setPalette(colors);
    applyHighlight(window()->focusWidget() == this);
}

// The grid the form's keyboard goes to shows its current row in the accent colour; the other
// grid shows its own muted, so that the cashier sees which list the keys act on.
void TDBGrid::applyHighlight(bool owner)
{
    QPalette colors = palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        colors.setColor(group, QPalette::Highlight,
                        owner ? ScreenColors::accent : ScreenColors::mutedHighlight);
        colors.setColor(group, QPalette::HighlightedText,
                        owner ? ScreenColors::white : ScreenColors::mutedHighlightText);
    }
    setPalette(colors);
}

// Only the cashier's own scrolls move the current row: rows moved by the lists' operations
// scroll the view too, and must leave the current row where the operation put it.
void TDBGrid::wheelEvent(QWheelEvent *event)
{
    QTableView::wheelEvent(event);
    keepCurrentRowInView();
}

bool TDBGrid::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        touch(static_cast<QTouchEvent *>(event));
        return true;
    default:
        return QTableView::viewportEvent(event);
    }
}

// A finger that moves scrolls the list row by row with it; one that does not is a tap.
void TDBGrid::touch(QTouchEvent *event)
{
    event->accept();
    if (event->points().isEmpty() || event->type() == QEvent::TouchCancel)
        return;
    const QPointF at = event->points().first().position();
    if (event->type() == QEvent::TouchBegin) {
        m_touchStart = at;
        m_touchStartRow = verticalScrollBar()->value();
        m_touchDragged = false;
        return;
    }
    const qreal moved = at.y() - m_touchStart.y();
    m_touchDragged = m_touchDragged || qAbs(moved) >= QApplication::startDragDistance();
    const int rowHeight = qMax(1, verticalHeader()->defaultSectionSize());
    if (m_touchDragged) {
        verticalScrollBar()->setValue(m_touchStartRow - qRound(moved / rowHeight));
        keepCurrentRowInView();
    } else if (event->type() == QEvent::TouchEnd)
        tap(at.toPoint());
}

// A tap makes the row current, as a click does; a second tap on it soon after is a double click.
void TDBGrid::tap(const QPoint &at)
{
    const QModelIndex row = indexAt(at);
    if (!row.isValid())
        return;
    setFocus(Qt::MouseFocusReason);
    setCurrentIndex(row);
    const bool second = m_lastTap.isValid() && m_lastTapRow == row
        && m_lastTap.elapsed() <= QApplication::doubleClickInterval();
    if (second) {
        m_lastTap.invalidate();
        Q_EMIT doubleClicked(row);
        return;
    }
    m_lastTap.start();
    m_lastTapRow = row;
}

void TDBGrid::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    applyHighlight(true);
}

void TDBGrid::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    // A dialog over the form takes the keyboard only for a while: it comes back here.
    const bool staysOwner
        = event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
    applyHighlight(staysOwner);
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

// The lists have one column: Home and End go to the first and last row, as Ctrl+Home and
// Ctrl+End do, rather than to the row's first and last cell.
QModelIndex TDBGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    if (action == MoveHome || action == MoveEnd)
        modifiers |= Qt::ControlModifier;
    return QTableView::moveCursor(action, modifiers);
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
