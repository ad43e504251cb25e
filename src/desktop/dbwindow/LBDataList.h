#pragma once

#include "dbwindow/DataListRows.h"
#include "dbwindow/DbWindowSync.h"

#include <QAbstractTableModel>

#include <vector>

class CDataCell;
class IGraphWnd;

// The data list under the plant tree: the readings stored for one data cell,
// one row a reading, oldest first. A virtual table: rows are built once when
// a cell is shown, texts only when the view asks for a visible row. It shows
// a cell chosen in the tree or the cell of a graph window it is bound to;
// while bound, choosing a row moves that graph (or its whole page) to the
// row's time. The selected row lives here so that the rules run without a
// view; CLBDataListView follows it. User-interface thread only.
class CLBDataList : public QAbstractTableModel, public IDataListPort
{
    Q_OBJECT
public:
    // The colour of a row's alarm (a QColor; invalid when none) and the
    // row's column content kind.
    static constexpr int AlarmColourRole = Qt::UserRole + 1;
    static constexpr int ContentRole = Qt::UserRole + 2;

    explicit CLBDataList(QObject* parent = nullptr);
    ~CLBDataList() override;

    // IDataListPort
    bool ShowCell(CDataCell* cell, bool force) override;
    void ShowGraph(IGraphWnd* graph, bool force) override;
    int SelectTimeRow(TimeValue time) override;
    IGraphWnd* GetBoundGraph() const override { return m_graph; }
    void SetBoundGraph(IGraphWnd* graph) override { m_graph = graph; }

    // Reloads the bound graph's cell (forced) and selects the graph's time,
    // or reloads the shown cell; false when there is neither.
    bool Refresh();
    void SelectTime(TimeValue time) { SelectTimeRow(time); }
    static int FindRowByTime(const std::vector<DataListRow>& rows, int first, int count, TimeValue time);
    // First selected row, -1 when none.
    int GetSelectedRow() const { return m_selected; }
    // Makes the row the one selected row; the view scrolls it into view.
    void SelectRow(int row);
    // The view's selection moved to row (no echo back to the view).
    void SetSelectedFromView(int row);
    // The user chose the selected row (click or navigation key): while bound
    // the graph, or with AlignTime every graph of its page, goes to its time.
    void OnRowChosen();

    CDataCell* GetCell() const { return m_cell; }
    const std::vector<DataListRow>& GetRows() const { return m_rows; }
    const std::vector<DataListColumn>& GetColumns() const { return m_columns; }
    // Empty for a row or column that does not exist or while no cell is shown.
    QString GetItemText(int row, int column) const;
    int GetLastFittedWidth() const { return m_lastFittedWidth; }
    void SetLastFittedWidth(int width) { m_lastFittedWidth = width; }
    // Column titles shown on two lines, the unit below the name (one flag per
    // column; missing flags are one line). Only titles with a unit break.
    void SetTitleBreaks(const std::vector<bool>& breaks);
    bool CanBreakTitle(int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    // The list was rebuilt for a cell: the view fits its columns.
    void CellShown();
    void SelectedRowChanged(int row);

private:
    void LoadStatic(CDataCell* cell);
    void LoadDynamic(CDataCell* cell);
    void LoadRecords(CDataCell* cell);
    DataListConversion MakeConversion(CDataCell* cell) const;
    QString SpeedUnitText() const;

    IGraphWnd* m_graph = nullptr;  // not owned
    CDataCell* m_cell = nullptr;   // not owned
    std::vector<DataListRow> m_rows;
    std::vector<DataListColumn> m_columns;
    int m_lastFittedWidth = -1;
    int m_selected = -1;
    std::vector<bool> m_titleBreaks;
};
