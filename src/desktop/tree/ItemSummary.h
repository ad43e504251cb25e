#pragma once

#include <QString>

#include <functional>
#include <vector>

class CDataCell;

// The item summary's rules, free of widgets: which selected cells go into
// which generated page and which graph window there. The tree hands the plan
// to its database window, which makes the pages and windows.
namespace ItemSummary {

// A window gathers at most this many cells.
inline constexpr int kMaxCellsPerWindow = 100;

// Whether a cell holds stored data (the tree asks the cell; benchmarks and
// tests may answer for it).
using HasDataFn = std::function<bool(CDataCell*)>;

// One generated page: its name and its windows, each the cells it shows.
struct Page
{
    QString name;
    std::vector<std::vector<CDataCell*>> windows;
};

struct Plan
{
    std::vector<Page> pages;
    // Cells taken because they hold data (the kinds that take all their
    // cells are not counted); 0 shows the "not found" box.
    int countedCells = 0;
};

// The short kind name of the "DataType" texts; "<Undef>" for 0 and
// "<Unknown>" for an id outside 1 to 20.
QString ShortKindName(int kind);
// Manual, Record, Img and BinInput: every cell of the group is shown, data
// or not, and none is counted.
bool TakesAllCells(int kind);
// The windows of one page's cells, in order: a cell with data starts a window
// that the following cells join while it holds fewer than 100 cells (static
// cells always, dynamic cells of the first cell's display unit); a cell
// without data, and the first cell that does not join, starts the next one.
std::vector<std::vector<CDataCell*>> SplitIntoWindows(const std::vector<CDataCell*>& cells, const HasDataFn& hasData);
// The pages of the selection's cells (null entries skipped): kind groups in
// ascending kind id keeping selection order, the other kinds split by the
// quantity of their unit into "other", " - DISP", " - VEL" and " - ACC" in
// that order, cells without data left out.
Plan MakePlan(const std::vector<CDataCell*>& cells, const HasDataFn& hasData);

} // namespace ItemSummary
