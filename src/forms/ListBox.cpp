/*
 * A single-selection tree widget used as a flat multi-column list: each row is a top-level item,
 * so a row index is a topLevelItem index. Column widths are kept as relative weights and applied
 * again to the viewport width on every resize. Real mouse clicks and the clicks emitted by
 * userClickRow and userDoubleClickRow all reach the stored handlers through runUserEvent. A hint
 * can be painted over the viewport while the list has no rows.
 */
#include "forms/ListBox.h"

#include "forms/Form.h"

#include <QHeaderView>
#include <QPainter>
#include <numeric>
#include <stdexcept>
#include <string>

namespace lumen::forms {

ListBox::ListBox(const QString& name, QWidget* parent) : QTreeWidget(parent) {
    setObjectName(name);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectRows);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    // The lambdas read the handlers when the signal fires, so onRowClick may be called before or
    // after construction.
    connect(this, &QTreeWidget::itemClicked, this, [this] { runUserEvent(this, rowClick_); });
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this] { runUserEvent(this, rowDblClick_); });
}

void ListBox::setColumns(const QStringList& headers, const std::vector<int>& widths) {
    setColumnCount(static_cast<int>(headers.size()));
    setHeaderLabels(headers);
    widths_ = widths;
    spreadColumns();
}

void ListBox::Clear() {
    clear();
}

int ListBox::AddItem(const QString& text) {
    auto* item = new QTreeWidgetItem(this);
    item->setText(0, text);
    // The new item is appended last, so its index is the count minus one.
    return topLevelItemCount() - 1;
}

QString ListBox::CellText(int row, int column) const {
    const QTreeWidgetItem* item = row >= 0 ? topLevelItem(row) : nullptr;
    // A negative or out-of-range row or column gives an empty string rather than throwing, unlike
    // setCellText.
    return item && column >= 0 && column < columnCount() ? item->text(column) : QString();
}

void ListBox::setCellText(int row, int column, const QString& text) {
    QTreeWidgetItem* item = row >= 0 ? topLevelItem(row) : nullptr;
    if (!item || column < 0 || column >= columnCount())
        throw std::out_of_range("the list " + objectName().toStdString() + " has no cell (" +
                                std::to_string(row) + ", " + std::to_string(column) + ")");
    // Unchanged cells are left alone: a list refreshed in place redraws only what changed.
    if (item->text(column) != text)
        item->setText(column, text);
}

void ListBox::setRowLook(int row, const QString& toolTip, bool greyed, const QColor& background) {
    QTreeWidgetItem* item = row >= 0 ? topLevelItem(row) : nullptr;
    if (!item)
        return;
    // A default brush lets the item use the list's own colour; greyed borrows the palette's
    // disabled text brush.
    const QBrush text = greyed ? palette().brush(QPalette::Disabled, QPalette::Text) : QBrush();
    const QBrush tint = background.isValid() ? QBrush(background) : QBrush();
    // Checking only column 0 is enough because the loop below gives all columns the same look; an
    // unchanged row is not touched.
    if (item->toolTip(0) == toolTip && item->foreground(0) == text && item->background(0) == tint)
        return;
    for (int column = 0; column < columnCount(); ++column) {
        item->setToolTip(column, toolTip);
        item->setForeground(column, text);
        item->setBackground(column, tint);
    }
}

int ListBox::SelectedRow() const {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // Under SingleSelection at most one item is selected, so the first is the selected row.
    return selected.isEmpty() ? -1 : indexOfTopLevelItem(selected.first());
}

void ListBox::selectRow(int row) {
    // Any row that does not exist, -1 included, clears the selection instead.
    if (QTreeWidgetItem* item = row >= 0 ? topLevelItem(row) : nullptr)
        setCurrentItem(item);
    else
        clearSelection();
}

void ListBox::userClickRow(int row) {
    QTreeWidgetItem* item = row >= 0 ? topLevelItem(row) : nullptr;
    // A disabled list ignores simulated clicks, as it would real ones.
    if (!item || !isEnabled())
        return;
    setCurrentItem(item);
    emit itemClicked(item, 0);
}

void ListBox::userDoubleClickRow(int row) {
    QTreeWidgetItem* item = row >= 0 ? topLevelItem(row) : nullptr;
    if (!item)
        return;
    // The click runs first, as with a mouse double-click.
    userClickRow(row);
    emit itemDoubleClicked(item, 0);
}

void ListBox::resizeEvent(QResizeEvent* event) {
    QTreeWidget::resizeEvent(event);
    spreadColumns();
}

void ListBox::setEmptyText(const QString& text) {
    emptyText_ = text;
    viewport()->update();
}

void ListBox::paintEvent(QPaintEvent* event) {
    QTreeWidget::paintEvent(event);
    // Qt's own painting comes first; the hint is drawn only while there are no rows and a hint is
    // set.
    if (topLevelItemCount() > 0 || emptyText_.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    painter.drawText(viewport()->rect().adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap,
                     emptyText_);
}

void ListBox::spreadColumns() {
    const int total = std::accumulate(widths_.begin(), widths_.end(), 0);
    // With no weights, or weights summing to zero, Qt's own column widths stay.
    if (total <= 0)
        return;
    const int available = viewport()->width();
    // Example: weights {2, 1, 1} on a 400-pixel viewport give 200, 100 and 100; integer division
    // may leave a few pixels spare.
    for (int column = 0; column < static_cast<int>(widths_.size()) && column < columnCount(); ++column)
        setColumnWidth(column, available * widths_[column] / total);
}

} // namespace lumen::forms
