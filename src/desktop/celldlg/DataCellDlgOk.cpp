/*
 * Drives the dialog's OK through ICellDlgOkSteps, so the order of checks, page writes and saves
 * can run without a window. No cell is changed until the right, the page check and the name have
 * passed. The pages then write into the cells in memory, and their answers gather in one evaluate
 * flag that applies to the whole list. Snapshots taken before the first write put the cells back
 * when a save or the commit fails.
 */
#include "celldlg/DataCellDlgOk.h"

#include "celldlg/CellSnapshot.h"
#include "celldlg/DataCellDlgRules.h"

#include "model/DataCell.h"
#include "model/dbinterface/DbTransaction.h"
#include "platform/InfoWnd.h"

namespace DataCellDlgOk {

bool NeedsEvaluation(const std::vector<CDataCell*>& cells)
{
    for (CDataCell* cell : cells)
        if (cell && cell->GetSeverityId() == 0 && cell->HasData())
            return true;
    return false;
}

Result Run(const std::vector<CDataCell*>& cells, ICellDlgOkSteps& steps, bool hasWriteRight)
{
    if (!hasWriteRight) {
        steps.ReportNoRight();
        return Result::Refused;
    }
    if (!steps.ValidateShownPage())
        return Result::Stay;
    const QString name = steps.GetNameText();
    if (DataCellDlgRules::IsBlankName(name)) {
        steps.ReportBlankName();
        return Result::Stay;
    }
    // The cells as stored, for a save the database does not take.
    const CellSnapshots before(cells);
    if (name != QLatin1String(DataCellDlgRules::kVariousName)) {
        const QString clean = DataCellDlgRules::CleanName(name);
        for (CDataCell* cell : cells)
            if (cell)
                cell->SetName(clean);
    }
    steps.ApplyParams();
    steps.ApplyRoute();
    steps.ApplyOnline();

    I_InfoWnd* records = steps.OpenProgress(false);
    bool evaluate = steps.ApplyEditData(records);
    if (records)
        steps.CloseProgress();
    // The step stands left of || so that it runs even when evaluate is already true; the other way
    // round, the page's changes would be skipped.
    evaluate = steps.ApplyBands() || evaluate;
    evaluate = NeedsEvaluation(cells) || evaluate;
    evaluate = steps.ApplyStatLimits() || evaluate;
    evaluate = steps.ApplySpecLimits() || evaluate;

    I_InfoWnd* progress = evaluate ? steps.OpenProgress(true) : nullptr;
    I_Db* db = cells.empty() || !cells.front() ? nullptr : cells.front()->GetDb();
    CDbTransaction transaction(db);
    const double step = cells.empty() ? 0.0 : 100.0 / double(cells.size());
    double percent = 0.0;
    bool saved = true;
    for (CDataCell* cell : cells) {
        if (!cell)
            continue;
        if (evaluate) {
            // With 4 cells step is 25: the first clears over 0 to 8.3 percent and evaluates over
            // 8.3 to 25, the second starts at 25.
            cell->ClearAlarmStates(progress, percent, percent + step / 3.0);
            cell->EvaluateAlarms(progress, percent + step / 3.0, percent + step);
            percent += step;
        }
        // The first cell the database refuses ends the saves: the transaction
        // takes back the others, and each further try would only say it again.
        if (!transaction.Check(cell->SaveToDb())) {
            saved = false;
            break;
        }
    }
    if (saved)
        steps.ApplyImages();
    if (progress)
        steps.CloseProgress();
    // Commit stands first so that it is called after a refused save too.
    if (!transaction.Commit() || !saved) {
        before.RestoreAll();
        return Result::NotStored;
    }
    return Result::Done;
}

} // namespace DataCellDlgOk
