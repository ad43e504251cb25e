#pragma once

#include "model/dbinterface/StatValue.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CDataCell;
class I_InfoWnd;

// One listed measurement of the stored-records page. index: the position in
// the stored value array (static cells), the record id (dynamic and record
// cells), -1 for a value added on the page.
struct StoredRecordRow
{
    CDataCell* cell = nullptr;
    int index = -1;
    StatValue value;
    bool modified = false;
};

// The rows of the stored-records page without the list: loading, the texts of
// the virtual list, delete, edit, new and the apply merge of OK. Nothing is
// written before ApplyChanges.
class StoredRecordRows
{
public:
    enum Column { ColNumber = 0, ColTime = 1, ColCell = 2, ColValue = 3, ColSpeed = 4, ColInstrument = 5 };
    enum class CellClass { Static, Dynamic, Record, Other };
    static CellClass ClassOf(const CDataCell* cell);

    explicit StoredRecordRows(std::vector<CDataCell*> cells);

    // Reads every cell's rows and sorts them by time.
    void Load();
    // Stable by time, ascending.
    void Sort();

    const std::vector<StoredRecordRow>& Rows() const { return m_rows; }
    std::vector<StoredRecordRow>& Rows() { return m_rows; }
    const std::vector<StoredRecordRow>& Deleted() const { return m_deleted; }
    const std::vector<CDataCell*>& Cells() const { return m_cells; }
    int Count() const { return int(m_rows.size()); }

    std::vector<int> Columns() const;
    static QString Heading(int column);
    QString Text(int row, int column) const;
    // The value column's text of one static value in the user's display unit.
    static QString ValueText(const CDataCell* cell, const StatValue& value);
    static QString SpeedText(const StatValue& value);

    // Each column the wider of its content and its heading; when the last
    // heading is wider than its content, the last column takes the content width
    // and the difference is shared out equally over all columns.
    static std::vector<int> ColumnWidths(const std::vector<int>& content, const std::vector<int>& heading);

    struct Buttons
    {
        bool remove = false;
        bool edit = false;
        bool add = false;
        bool analyze = false;    // enabled
        bool analyzeShown = false;
    };
    // selected: row indexes in ascending order.
    Buttons ButtonStates(const std::vector<int>& selected) const;
    bool CanEditRow(int row) const;

    // Removes the selected rows (stored ones are remembered for OK); the row to
    // select afterwards, -1 when none is left.
    int Delete(std::vector<int> selected);
    // The editor's result for the selected rows: speedState 2 keeps each row's
    // speed; several rows take the time only when timeChecked.
    void ApplyEdit(const std::vector<int>& selected, const StatValue& edited, int speedState, bool timeChecked);
    // The template of "New": a copy of the first selected row, or a zeroed row
    // of the first cell at now. Its index is -1.
    StoredRecordRow NewTemplate(const std::vector<int>& selected, int64_t nowTicks) const;
    // Appends the row as modified, re-sorts; its position.
    int AddNew(StoredRecordRow row);

    // Called after a static or dynamic cell was written.
    using ReloadFn = std::function<void(CDataCell* cell)>;
    // Writes the pending changes; committing every 10 cells. changed: stored
    // data changed. False when a cell could not be written (the others are).
    bool ApplyChanges(double from, double to, I_InfoWnd* progress, bool& changed, const ReloadFn& reload = {});

    // The developer command: the selected rows' spectra times factor, written at
    // once. The number of records written.
    int MultiplySpectra(const std::vector<int>& selected, double factor, I_InfoWnd* progress);

private:
    bool ApplyStatic(CDataCell* cell, std::vector<const StoredRecordRow*>& deleted,
                     std::vector<const StoredRecordRow*>& edited, std::vector<const StoredRecordRow*>& added);
    bool ApplyDynamic(CDataCell* cell, std::vector<const StoredRecordRow*>& deleted,
                      std::vector<const StoredRecordRow*>& edited);
    bool ApplyRecord(CDataCell* cell, std::vector<const StoredRecordRow*>& deleted);

    std::vector<CDataCell*> m_cells;
    std::vector<StoredRecordRow> m_rows;
    std::vector<StoredRecordRow> m_deleted;
    bool m_allStatic = false;
};

// Opening a record in the replay program: the folder under
// <replay>/data/ZR8recorder and the command line.
namespace ReplayLaunch {

// "<cell>__YYYY_MM_DD__hh_mm_ss_mmm" with the cell name reduced to one plain
// component (separators, "..", drive colons and control characters replaced).
QString FolderName(const QString& cellName, int64_t ticks);
// Deletes the old folder without following symbolic links, creates it again
// and checks that it lies under <replay>/data/ZR8recorder; false otherwise.
bool PrepareFolder(const QString& replayFolder, const QString& name, QString& path);
QString ProgramPath(const QString& replayFolder);
QStringList Arguments(const QString& folderName);

// The starter; tests replace it. Null restores platform::Launch.
using Starter = std::function<bool(const QString& program, const QStringList& arguments)>;
void SetStarter(Starter starter);

// The whole command for one row of a record cell: false when nothing started.
bool Run(const StoredRecordRow& row, const QString& replayFolder);

} // namespace ReplayLaunch
