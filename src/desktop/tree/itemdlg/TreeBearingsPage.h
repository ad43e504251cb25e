#pragma once

#include "tree/itemdlg/TreeBearingsModel.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <memory>

class IBearingPrompts;
class QPushButton;
class QTableView;

// The lines of the Bearings page: grey text for bearings that not every
// edited branch holds, striped rows.
class TreeBearingsListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    TreeBearingsListModel(TreeBearingsModel& model, QObject* parent);
    void Reset();
    void Changed(int line);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    TreeBearingsModel& m_model;
};

// The "Bearings" tab page of the tree item properties.
class CTreeBearings : public QWidget
{
    Q_OBJECT
public:
    // prompts: null for message boxes and the real import dialog.
    CTreeBearings(std::vector<CBranch*> selection, QWidget* parent = nullptr, IBearingPrompts* prompts = nullptr);
    ~CTreeBearings() override;

    TreeBearingsModel& Model() { return m_model; }
    QTableView* List() const { return m_list; }
    QPushButton* RemoveButton() const { return m_remove; }
    int ApplyChanges() { return m_model.ApplyChanges(); }
    void LoadList();
    void OnAdd();
    void OnRemove();
    void SetFixedRing(int outer);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::vector<int> SelectedLines() const;
    void SelectionChanged();
    void ShowMenu(const QPoint& at);

    TreeBearingsModel m_model;
    std::unique_ptr<IBearingPrompts> m_ownPrompts;
    IBearingPrompts* m_prompts;
    TreeBearingsListModel* m_lines;
    QTableView* m_list;
    QPushButton* m_add;
    QPushButton* m_remove;
    QPushButton* m_expand;
};
