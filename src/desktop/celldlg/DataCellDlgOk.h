#pragma once

#include <QString>

#include <vector>

class CDataCell;
class I_InfoWnd;

// What the dialog's OK needs of the dialog: its pages, its name edit, its
// messages and its progress window. The dialog implements it; tests fake it.
// Pages that do not exist answer with the defaults.
class ICellDlgOkSteps
{
public:
    virtual ~ICellDlgOkSteps() = default;

    // The shown page's check; false keeps the dialog open (the page said why).
    virtual bool ValidateShownPage() { return true; }
    virtual QString GetNameText() const = 0;
    virtual void ReportNoRight() {}
    // "Cell must have a name!", the focus back into the name edit.
    virtual void ReportBlankName() {}

    // The pages write into the cells in memory.
    virtual void ApplyParams() {}
    virtual void ApplyRoute() {}
    virtual void ApplyOnline() {}
    // Each answers whether stored data must be evaluated again.
    virtual bool ApplyEditData(I_InfoWnd*) { return false; }
    virtual bool ApplyBands() { return false; }
    virtual bool ApplyStatLimits() { return false; }
    virtual bool ApplySpecLimits() { return false; }
    // Inside the transaction, after the cells are saved.
    virtual void ApplyImages() {}

    // A progress window (may be null) and its end. evaluating: the "Evaluating.."
    // window with a bar; otherwise the empty window of the stored-records page.
    virtual I_InfoWnd* OpenProgress(bool evaluating) { return nullptr; }
    virtual void CloseProgress() {}
};

// The sequence of the dialog's OK: right, page check, name, pages into the cells,
// re-evaluation where stored data or limits changed, every cell saved in one
// transaction, then the images.
namespace DataCellDlgOk {

enum class Result {
    Refused,   // no write right for cell settings: nothing written
    Stay,      // the shown page or the name refused: nothing written
    NotStored, // the database did not take a cell: nothing stored, the
               // cells hold again what they held before, the dialog stays
    Done,      // the cells were written and saved
};

// Whether any cell must be evaluated again although no page reported a change:
// a cell with stored data and no evaluation result (severity id 0).
bool NeedsEvaluation(const std::vector<CDataCell*>& cells);

// hasWriteRight: the current user may change cell settings. A save that fails
// ends the saves and takes the transaction back; the database layer has named
// the reason (the dialog only says so when it did not).
Result Run(const std::vector<CDataCell*>& cells, ICellDlgOkSteps& steps, bool hasWriteRight);

} // namespace DataCellDlgOk
