#pragma once
// A multi-column list (the camera list): rows numbered from 0, cells addressed by row and column.
// Its row click and double-click handlers run when the user clicks or double-clicks a row; a
// double-click also counts as a click first, as with a mouse.

#include <QTreeWidget>
#include <functional>
#include <vector>

namespace lumen::forms {

class ListBox : public QTreeWidget {
    Q_OBJECT
public:
    ListBox(const QString& name, QWidget* parent);

    // The column headers and their relative widths; the columns share the list's width that way.
    void setColumns(const QStringList& headers, const std::vector<int>& widths);

    void Clear();
    // Adds a new last row whose first cell holds text; returns its index.
    int AddItem(const QString& text);
    int RowCount() const { return topLevelItemCount(); }
    // The text of a cell; "" for a row or column that does not exist.
    QString CellText(int row, int column) const;
    void setCellText(int row, int column, const QString& text);
    // The selected row, -1 when none is selected.
    // How a row looks beyond its texts: a tooltip over all its cells, its text greyed, a background
    // tint (an invalid colour: the list's own).
    void setRowLook(int row, const QString& toolTip, bool greyed, const QColor& background);

    int SelectedRow() const;
    void selectRow(int row);

    // A hint drawn in the empty list (for example, what to do when nothing was found).
    void setEmptyText(const QString& text);

    void onRowClick(std::function<void()> handler) { rowClick_ = std::move(handler); }
    void onRowDblClick(std::function<void()> handler) { rowDblClick_ = std::move(handler); }

    // What a user does: clicks / double-clicks row r (nothing happens while the list is disabled).
    void userClickRow(int row);
    void userDoubleClickRow(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void spreadColumns();

    std::vector<int> widths_;
    QString emptyText_;
    std::function<void()> rowClick_;
    std::function<void()> rowDblClick_;
};

} // namespace lumen::forms
