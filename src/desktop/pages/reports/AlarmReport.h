#pragma once

#include "pages/reports/HTMLReport.h"
#include "pages/reports/HtmlMarkup.h"

class CBranch;
class CDataCell;
class I_Db;

// A measuring point (null: cells without one) and the cells filed under it.
struct PointCellGroup
{
    CBranch* point = nullptr;
    std::vector<CDataCell*> cells;
};

// The nearest machine above the item (from its parent); null when none.
CBranch* FindParentMachineOf(const class I_DB_TreeItem* item);

// Static cells in alarm (severity id above 1), machine by machine, with the
// last and previous readings and their change.
class CAlarmReport : public HTMLReport
{
public:
    int BuildHtml(QString& out) override;
    void SetItems(const std::vector<I_DB_TreeItem*>& items) override;
    int GetReportType() const override { return 4; }
    // One table for the whole report.
    virtual int BuildHtmlGrouped(QString& out);

    void CollectMachines(I_DB_TreeItem* item);
    void AddMachine(CBranch* machine);
    const std::vector<CBranch*>& GetMachines() const { return m_machines; }

private:
    // What one build looks up once: shown units and severity cells by database.
    struct RowContext
    {
        ShownUnitCache units;
        std::deque<SeverityCellCache> colours;
        SeverityCellCache& SeverityCells(I_Db* db);
    };
    // The row of a listed cell, its eight cells, at the end of html; prefix goes
    // before the name.
    void AppendCellRow(QString& html, RowContext& context, CDataCell* cell, const QString& prefix);
    QString HeaderRow() const;
    void PrepareAbbrevs();

    std::vector<CBranch*> m_machines;
    SeverityAbbrevs m_abbrevs;
};

// The listed cells of a machine filed by measuring point; false when none
// (also for a machine never evaluated, severity id 0).
bool CollectAlarmCellsByPoint(std::vector<PointCellGroup>& groups, CBranch* machine);
