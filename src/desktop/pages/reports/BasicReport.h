#pragma once

#include "common/TimeValue.h"
#include "pages/reports/AlarmReport.h"

#include <cstdint>

enum ReportTimeMode : int32_t { FromTo = 0, LastDays = 1, LastRecord = 2 };

// The span of a basic report, as the time-span dialog leaves it. Local time.
struct ReportTimeSpan
{
    int32_t mode = LastRecord;
    SYSTEMTIME from;
    SYSTEMTIME to;
    int32_t days = 7; // 1 to 31 after the dialog
};

// The cells of a machine (null: cells without one), filed by measuring point.
struct MachineGroup
{
    CBranch* machine = nullptr;
    std::vector<PointCellGroup> points;
};

// The readings of the selection's static cells inside a span, by machine,
// measuring point and cell.
class CBasicReport : public HTMLReport
{
public:
    explicit CBasicReport(const ReportTimeSpan& span) : m_span(span) {}

    int BuildHtml(QString& out) override;
    void SetItems(const std::vector<I_DB_TreeItem*>& items) override;
    int GetReportType() const override { return 6; }
    virtual int BuildHtmlGrouped(QString& out);

    void CollectCells(I_DB_TreeItem* item);
    void AddCell(CDataCell* cell);
    // The readings inside the span (oldest first); count 0 and null when none.
    // The caller frees the buffer with delete[].
    void ReadSpanValues(CDataCell* cell, StatValue*& values, int& count) const;
    QString BuildCellTable(CDataCell* cell, const StatValue* values, int count) const;
    QString BuildCellRows(CDataCell* cell, const StatValue* values, int count) const;

    const std::vector<MachineGroup>& GetGroups() const { return m_groups; }
    // The moment LastDays counts back from (tests pin it); 0: the present time.
    void SetNow(TimeValue now) { m_now = now; }

private:
    void PrepareTitle(QString& html, bool lineBreakAfterLegend);

    std::vector<MachineGroup> m_groups;
    ReportTimeSpan m_span;
    SeverityAbbrevs m_abbrevs;
    TimeValue m_now = 0.0;
};
