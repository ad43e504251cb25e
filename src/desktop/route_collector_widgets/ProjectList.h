#pragma once

#include "app/controls/DragDrop.h"
#include "route_collector_widgets/ProjectListRules.h"

#include <QPixmap>
#include <QTreeView>

#include <vector>

class CInstrument;
class CProjectsWnd;
class CProjectListModel;

// The project list of an instrument window: one row per project of the
// instrument (name, type, status picture, date), sortable by its header, a drop
// target of plant-tree items and stored routes and the source of project drags.
// Rows borrow the projects; every refill rebuilds them. User-interface thread.
class CProjectList : public QTreeView, public IDragTarget, public IDragSource
{
    Q_OBJECT
public:
    CProjectList(CProjectsWnd* owner, CInstrument* instrument, QWidget* parent = nullptr);
    ~CProjectList() override;

    // Rebuilds every row from the instrument's project vector, making each
    // project's content pane on the way; then the column widths.
    void Refill();
    void DeleteRows();
    // The texts and pictures of the rows again (names, states and dates change).
    void RefreshRows();
    std::vector<CInstrumentProject*> SelectedProjects() const;
    const std::vector<ProjectRow>& Rows() const;
    // Selects exactly these rows (tests and the window's start).
    void SelectRows(const std::vector<int>& rows);
    void UpdateColumnWidths();
    // The header click on a column.
    void SortByColumn(int column);
    const ProjectSortState& SortState() const { return m_sort; }
    // The "InstrProj" payload of the selected projects: projects receives them and
    // stays named by handle until the caller removes it (the drag's length).
    QByteArray DragPayload(std::vector<CInstrumentProject*>& projects, std::uint32_t& handle) const;
    // The 15 x 15 picture of a status bitmap number (null for 0).
    static QPixmap StatusPixmap(int bitmap);

    int DragOver(std::uint16_t formatId, const QByteArray& bytes, int keyState, const QPoint& point) override;
    int Drop(std::uint16_t formatId, const QByteArray& bytes, int effect, const QPoint& point) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnSelectionChanged();
    void BeginDrag();

    CProjectsWnd* m_owner;
    CInstrument* m_instrument;
    CProjectListModel* m_model;
    ProjectSortState m_sort;
    QPoint m_pressPoint;
    int m_widestType = -1;
};
