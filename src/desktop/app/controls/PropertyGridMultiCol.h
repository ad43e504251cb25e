#pragma once

#include "app/controls/PropertyGrid.h"

#include <QAbstractTableModel>
#include <QColor>

#include <memory>
#include <vector>

// One record of the multi-column grid: a property per column. The grid owns
// the row from its insertion on, and the row owns its cells.
class CPropGridRow
{
public:
    // group nonzero: a header row across the whole width (its cells are not
    // painted); editable zero: a fixed row, grey, not deletable, cells disabled.
    CPropGridRow(int id, const QString& name, int group, int editable)
        : id(id), name(name), group(group), editable(editable)
    {
    }
    CPropGridRow(const CPropGridRow&) = delete;
    CPropGridRow& operator=(const CPropGridRow&) = delete;

    // Appends the cell of the next column; null leaves that column empty.
    void AddCell(IPropertyItem* cell) { cells.emplace_back(cell); }
    // The first cell whose name equals the text exactly, or null.
    IPropertyItem* FindItem(const QString& cellName) const;
    // The cell's column, or -1 (also for null).
    int IndexOfCell(const IPropertyItem* cell) const;
    IPropertyItem* CellAt(int column) const;

    int id;
    QString name;
    int group;
    std::vector<std::unique_ptr<IPropertyItem>> cells;
    int editable;
};

// The owner's side of the multi-column grid (the band pages).
class CListCtrlCallBack
{
public:
    virtual ~CListCtrlCallBack() = default;
    // A row's selected state changed, and once after select-all.
    virtual void OnSelectionChanged() {}
    // A double click on an editable row or on no row.
    virtual void OnDoubleClick() {}
    // The Delete key (0x2E).
    virtual void OnKeyDown(int keyCode) {}
    // A check box cell is clicked: may it change?
    virtual bool CanEditCell(int row, int column) { return true; }
};

// A column of the multi-column grid: its share of the usable width and its title.
struct PropGridColumn
{
    double width = 0.0; // fraction of the width less a vertical scroll bar
    QString title;
};

// The row vector of the grid and its numbering rules, without a window. Row
// ids equal the row indices after every insertion and deletion.
class CPropGridRowList
{
public:
    int Count() const { return static_cast<int>(m_rows.size()); }
    CPropGridRow* At(int index) const;
    // The position clamped to 0..count; the index the row went to, -1 for null.
    int Insert(CPropGridRow* row, int position);
    // Removes the editable rows among the indices (ascending); fixed ones stay.
    // The removed indices, descending.
    std::vector<int> RemoveEditable(const std::vector<int>& indices);
    void Clear() { m_rows.clear(); }
    // The index of the row that holds the cell, or -1.
    int RowOfCell(const IPropertyItem* cell, int* column = nullptr) const;

private:
    void Renumber();

    std::vector<std::unique_ptr<CPropGridRow>> m_rows;
};

namespace MultiColGridRules {
constexpr int kDeleteKey = 0x2E;
// Odd rows white, even rows light yellow, counted from the first row (group rows count).
QColor StripeColor(int row);
// Text of a row: black or white (selected); fixed rows 160 grey or 80 grey (selected).
QColor TextColor(bool selected, bool editable);
// Column widths in pixels: (width - scroll bar) * fraction, truncated.
std::vector<int> ColumnWidths(int width, int scrollBar, const std::vector<PropGridColumn>& columns);
} // namespace MultiColGridRules

class PropGridRowModel;

// A property grid with a header and several properties side by side in each
// row. Several rows may be selected; fixed rows cannot be edited or deleted.
// The owner hears about selection changes, double clicks, the Delete key and
// check-box clicks through CListCtrlCallBack. User-interface thread only.
class CPropertyGridMultiColCtrl : public CPropertyGridView
{
    Q_OBJECT
public:
    // With at least two columns the grid is placed over rect as a child of
    // parent (which then deletes it with itself) and shown; with fewer it has
    // no window (IsCreated is false) and stays the caller's.
    CPropertyGridMultiColCtrl(const QRect& rect, QWidget* parent, std::vector<PropGridColumn> columns);
    ~CPropertyGridMultiColCtrl() override;

    bool IsCreated() const { return m_created; }
    void SetCallBack(CListCtrlCallBack* owner) { m_owner = owner; }

    // False for null; the position is clamped to 0..count. The grid owns the row.
    bool InsertRow(CPropGridRow* row, int position);
    void RemoveAllRows();
    void DeleteSelectedRows();
    bool CanDeleteSelection() const;
    void SelectRow(int index);
    void SelectRowsByName(const QString& name, bool select);
    bool IsRowSelected(int index) const;
    void GetSelectedRows(std::vector<int>& rows) const;
    int RowCount() const { return m_rows.Count(); }
    CPropGridRow* RowAt(int index) const { return m_rows.At(index); }
    // The cell rectangle of a row and column (viewport coordinates).
    QRect CellRect(int row, int column) const;

    // IPropertyGridCtrl
    void OnItemChanged(IPropertyItem* item) override;
    bool IsItemEnabled(IPropertyItem* item) override;
    bool CanEditItem(IPropertyItem* item) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void UpdateSpans();
    void OnSelection(const QItemSelection& selected, const QItemSelection& deselected);

    CPropGridRowList m_rows;
    PropGridRowModel* m_model = nullptr;
    CListCtrlCallBack* m_owner = nullptr;
    bool m_created = false;
};
