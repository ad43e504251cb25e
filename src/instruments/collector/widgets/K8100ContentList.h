#pragma once

#include <QAbstractItemModel>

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
