/*
 * Holds the application's prompt provider and re-evaluates a cell's alarms inside one database
 * transaction, with an optional progress popup. The provider pointer is not owned here.
 */
#include "graph/OverlayPrompts.h"

#include "graph/IGraphWnd.h"
#include "model/DataCell.h"
#include "model/dbinterface/DbTransaction.h"
#include "platform/InfoWnd.h"
#include "settings/StrCommon.h"

namespace {

IOverlayPrompts* g_prompts = nullptr;

} // namespace

void SetOverlayPrompts(IOverlayPrompts* prompts) { g_prompts = prompts; }

IOverlayPrompts* GetOverlayPrompts() { return g_prompts; }

bool ReevaluateCellAlarms(CDataCell* cell, IGraphWnd* owner)
{
    if (!cell)
        return false;
    std::unique_ptr<I_InfoWnd> popup;
    if (g_prompts)
        popup = g_prompts->OpenInfoPopup(g_strCommon.Evaluation);
    bool ok = true;
    {
        // This scope ends the transaction before the popup closes and the views refresh.
        // Evaluation runs only if the old states could be cleared.
        CDbTransaction transaction(cell->GetDb());
        if (!transaction.Check(cell->ClearAlarmStates(popup.get(), 0.0, 10.0)))
            ok = false;
        else
            cell->EvaluateAlarms(popup.get(), 10.0, 100.0);
        if (!transaction.Commit())
            ok = false;
    }
    popup.reset();
    if (owner)
        owner->RefreshDocumentViews();
    return ok;
}
