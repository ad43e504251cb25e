#pragma once

#include "model/dbinterface/DynRecordHeader.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CDataCell;

// The rows of the record picker without widgets: one row per stored record of
// a cell (id, date and time with milliseconds, speed in the user's speed unit),
// the rows of the records the vector keeps preselected, and the result array
// (1 for every row the user left selected).
class CDataSelectModel
{
public:
    // headers: the cell's records; kept: the vector's items (both not owned).
    CDataSelectModel(CDataCell* cell, const std::vector<DynRecordEntry>& headers,
                     const std::vector<DynRecordEntry>& kept);

    QString GetCaption() const;
    QStringList GetColumnTitles() const;
    // Column widths for a list w pixels wide: w/6 - 20, (w/6) * 3, (w/6) * 2.
    static std::vector<int> GetColumnWidths(int w);
    int GetRowCount() const { return int(m_headers.size()); }
    // Empty outside the rows and columns.
    QString GetText(int row, int column) const;
    // The rows whose record id the vector keeps, ascending.
    std::vector<int> GetPreselectedRows() const;
    // The result: zeroed, then 1 for each selected row below the row count.
    void Collect(const std::vector<int>& selectedRows);
    const std::vector<int32_t>& GetResult() const { return m_result; }
    CDataCell* GetCell() const { return m_cell; }
    // The headers whose result entry is 1, in row order.
    std::vector<DynRecordEntry> GetChosen() const;

private:
    CDataCell* m_cell = nullptr;
    std::vector<DynRecordEntry> m_headers;
    std::vector<DynRecordEntry> m_kept;
    std::vector<int32_t> m_result;
};
