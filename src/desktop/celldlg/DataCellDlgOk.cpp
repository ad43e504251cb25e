#include "celldlg/DataCellDlgOk.h"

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
    evaluate = steps.ApplyBands() || evaluate;
    evaluate = NeedsEvaluation(cells) || evaluate;
    evaluate = steps.ApplyStatLimits() || evaluate;
    evaluate = steps.ApplySpecLimits() || evaluate;

    I_InfoWnd* progress = evaluate ? steps.OpenProgress(true) : nullptr;
    I_Db* db = cells.empty() || !cells.front() ? nullptr : cells.front()->GetDb();
    CDbTransaction transaction(db);
    const double step = cells.empty() ? 0.0 : 100.0 / double(cells.size());
    double percent = 0.0;
    for (CDataCell* cell : cells) {
        if (!cell)
            continue;
        if (evaluate) {
            cell->ClearAlarmStates(progress, percent, percent + step / 3.0);
            cell->EvaluateAlarms(progress, percent + step / 3.0, percent + step);
            percent += step;
        }
        cell->SaveToDb();
    }
    steps.ApplyImages();
    if (progress)
        steps.CloseProgress();
    transaction.Commit();
    return Result::Done;
}

} // namespace DataCellDlgOk
