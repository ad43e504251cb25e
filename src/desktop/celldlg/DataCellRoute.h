#pragma once

#include "app/controls/MyTabCtrl.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class CDataCell;
class CDataCellDlg;
class QTableWidget;

// A display text with an integer value, for unit and option lists.
struct TextValueItem
{
    QString text;
    int value = 0;
};

// The rows of the route page, free of widgets: which settings the edited
// cells show, the texts bound to their cells and how OK writes them back.
// A text still showing "< Various >" or the blank marker is not written, so
// each cell keeps its own value.
class RouteSettingsRows
{
public:
    explicit RouteSettingsRows(const std::vector<CDataCell*>& cells);

    // Which rows the page has.
    bool showTransfer = false;
    bool showInterval = false;
    bool showManual = false;
    bool showLastReading = false;

    // The bound texts of the rows' cells.
    QString transfer;
    QString count;
    QString unit;
    QString manual;
    QString lastReading;

    // The drop-down lists; "< Various >" comes first while the cells differ.
    QStringList transferChoices;
    QStringList unitChoices;
    QStringList manualChoices;

    // The count's in-place edit ended (not cancelled) with text: a number is
    // clamped to 0 .. 50 and shown with thousands separators; the blank marker
    // stays; any other text stays as typed for Check to refuse.
    void EndCountEdit(const QString& text);
    // False, with the message "'Interval' is not a number!", while the count
    // holds a text that is no number.
    bool Check(QString& message) const;
    // Writes the shown settings into every cell in list order.
    void Apply(const std::vector<CDataCell*>& cells) const;

    static constexpr int kMaxInterval = 50;

private:
    // 0 for the markers and texts that name no unit.
    int UnitCode() const;
};

// The "Route" page of the data-cell dialog: a table of the route rows over
// RouteSettingsRows; writes into the cells only through ApplyChanges.
class CDataCellRoute : public QWidget, public IInfoTab, public ITabPageInit
{
    Q_OBJECT
public:
    CDataCellRoute(CDataCellDlg& dialog, const std::vector<CDataCell*>& cells, QWidget* parent = nullptr);
    ~CDataCellRoute() override;

    // Builds the table once; later calls keep what the user has changed.
    void OnInitDialog() override;
    bool CheckPage() override;
    void ApplyChanges();

    RouteSettingsRows& Rows() { return m_rows; }
    QTableWidget* Table() const { return m_table; }

private:
    void AddComboRow(const QString& name, const QStringList& choices, QString* bound);

    CDataCellDlg& m_dialog;
    std::vector<CDataCell*> m_cells;
    RouteSettingsRows m_rows;
    QTableWidget* m_table = nullptr;
};
