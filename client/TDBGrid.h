#pragma once

#include <QElapsedTimer>
#include <QPersistentModelIndex>
#include <QTableView>
#include <functional>

class QTouchEvent;
class QWheelEvent;

namespace juntamesa {

class ClientDataSet;
class ClientDataSetModel;

// A read-only grid bound to a client data set: it shows the data set's rows, highlights its
// current row (in the accent colour while the grid has the keyboard, muted otherwise) and makes
// a clicked or tapped row current; a finger dragged over it scrolls it. A scroll never leaves the
// current row out of sight: the row nearest to it in view becomes current. Its key-down event may
// clear the key, and the grid then never sees it.
class TDBGrid : public QTableView
{
    Q_OBJECT
public:
    using KeyDown = std::function<void(int &key, Qt::KeyboardModifiers shift)>;

    explicit TDBGrid(QWidget *parent = nullptr);

    void setDataSource(ClientDataSet *dataSet, ClientDataSetModel *model);
    void setOnKeyDown(KeyDown handler) { m_onKeyDown = std::move(handler); }
    // The grid's own colours: white cells with black text, and a highlight that stays visible
    // when the grid has no focus.
    void SetDefaultColors(bool keepTitle);

    void keyboardSearch(const QString &) override { }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void followCurrentRow(const QModelIndex &current);
    void keepCurrentRowInView();
    void applyHighlight(bool owner);
    void touch(QTouchEvent *event);
    void tap(const QPoint &at);

    ClientDataSet *m_dataSet = nullptr;
    KeyDown m_onKeyDown;
    QPointF m_touchStart;
    int m_touchStartRow = 0;
    bool m_touchDragged = false;
    QElapsedTimer m_lastTap;
    QPersistentModelIndex m_lastTapRow;
};

} // namespace juntamesa
