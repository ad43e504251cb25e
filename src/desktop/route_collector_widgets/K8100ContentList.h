#pragma once

#include "app/controls/DragDrop.h"
#include "route_collector/K8100ContentDropSource.h"

#include <QAbstractItemModel>
#include <QTreeView>

#include <functional>
#include <vector>

class CBranch;
class CDataCell;
class CInstrumentProject;
class I_TreeItem;

// The content pane of a collector project as a tree model: machines, their
// points, the points' assigned measurements. Measurements without values are
// grey. The project is not owned; Reset() after it changed.
class CK8100ContentList : public QAbstractItemModel
{
public:
    explicit CK8100ContentList(CInstrumentProject* project, QObject* parent = nullptr);

    CInstrumentProject* GetProject() const { return m_project; }
    void Reset();
    I_TreeItem* ItemAt(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override { return 1; }
    QVariant data(const QModelIndex& index, int role) const override;

private:
    I_TreeItem* Child(I_TreeItem* parent, int row) const;
    int RowOf(I_TreeItem* item) const;

    CInstrumentProject* m_project;
};

// The content pane itself: a tree view over CK8100ContentList (which it owns).
// It drags its selection out as "K8100Tree" (the payload names this pane by a
// handle while the drag runs), takes plant-tree cells dropped as "TreeLB" into
// a route, and answers the plant tree's drops of its measurements.
// User-interface thread.
class CK8100ContentView : public QTreeView, public IDragSource, public IDragTarget, public IK8100ContentDropSource
{
    Q_OBJECT
public:
    CK8100ContentView(CInstrumentProject* project, QWidget* parent = nullptr);

    CK8100ContentList* Model() const { return m_model; }
    CInstrumentProject* GetProject() const;
    std::vector<I_TreeItem*> SelectedItems() const;
    // Rows again after the project changed; expanded rows stay expanded.
    void Refresh();

    // The "K8100Tree" payload naming this pane; handle stays registered until
    // removed (the drag's length).
    QByteArray DragPayload(std::uint32_t& handle);

    // IK8100ContentDropSource
    bool CanDropOnCell(CDataCell* cell) override;
    bool DropOnCell(QObject* plantTree, CDataCell* cell) override;
    // Through the store the program registers (SetK8100StoreItems); 0 without.
    int StoreIntoTree(QObject* plantTree, CBranch* branch, bool all) override;

    // IDragTarget
    int DragOver(std::uint16_t formatId, const QByteArray& bytes, int keyState, const QPoint& point) override;
    int Drop(std::uint16_t formatId, const QByteArray& bytes, int effect, const QPoint& point) override;

protected:
    void startDrag(Qt::DropActions supportedActions) override;

private:
    bool DraggedCells(std::uint16_t formatId, const QByteArray& bytes, std::vector<CDataCell*>& cells) const;

    CK8100ContentList* m_model;
};

// The store of pane items under a branch of the plant tree: items are the
// selected rows, or every machine row when all is set.
using K8100StoreItemsFn = std::function<int(CInstrumentProject* project, const std::vector<I_TreeItem*>& items,
                                            QObject* plantTree, CBranch* branch)>;
void SetK8100StoreItems(K8100StoreItemsFn store);

// Makes the collector's projects create CK8100ContentView as their pane, whose
// items are stored by StoreK8100ItemsInTree (the program calls it once at start).
void RegisterK8100ContentWindow();
