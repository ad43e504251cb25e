#pragma once

#include "tree/itemdlg/TreeSensorsModel.h"

#include <QWidget>

class QTableWidget;

// One sensor placements page of the tree item dialog ("1D", "2D", "3D"): the
// placements of its group side by side. The rules live in TreeSensorsModel;
// the page never writes to the database.
class CTreeSensorsDlg : public QWidget
{
    Q_OBJECT
public:
    CTreeSensorsDlg(I_Db* db, std::vector<CBranch*> selection, int group, QWidget* parent = nullptr);

    TreeSensorsModel& Model() { return m_model; }
    QTableWidget* Grid() const { return m_grid; }

    void LoadPlacements(const TreeSensorRec* first, const TreeSensorRec* second, const TreeSensorRec* third);
    int StorePlacements(TreeSensorRec* first, TreeSensorRec* second, TreeSensorRec* third);
    bool GetOnlineInstrument(QString& guid) const { return m_model.GetOnlineInstrument(guid); }
    bool GetEnableInOnline(int& flag) const { return m_model.GetEnableInOnline(flag); }

protected:
    void keyPressEvent(class QKeyEvent* event) override;
    void resizeEvent(class QResizeEvent* event) override;

private:
    enum class Edit { List, Combo, Line };
    void Rebuild();
    void AddRow(const QString& name, Edit edit, const QStringList& choices, bool firstOnly,
                const std::function<QString(const TreeSensorsModel::Texts&, int)>& text,
                const std::function<void(int column, const QString& text)>& changed, const QString& extra = {},
                const std::function<void(int column, const QString& text)>& raw = {});
    void SizeColumns();

    TreeSensorsModel m_model;
    QTableWidget* m_grid;
    int m_row = 0;
};
