/*
 * Gives windows built on a CBufferNTrendCells their common behaviour: buffer lifetime, current
 * cell, time exchange with the page, saving, shared commands, labels and the cursor bar. The
 * buffer exists only when both parameters and database were given, so methods test it before use.
 * The worker thread reads that buffer, which is why label and phase changes cancel the worker
 * first, then alter the data, then request a stage. Grid and legend changes store their value and
 * request a later stage without cancelling.
 */
#include "graph/windows/SpeedDomainWnd.h"

#include "calc/DataRights.h"
#include "calc/lines/NTrendBuffer.h"
#include "calc/lines/NTrendGen.h"
#include "calc/lines/NTrendProvider.h"
#include "graph/GraphPagePorts.h"
#include "graph/MovableLabel.h"
#include "graph/windows/GraphMenu.h"
#include "graph/windows/GraphPrompts.h"
#include "graph/windows/SpeedDomainRules.h"
#include "model/Branch.h"
#include "model/GraphView.h"
#include "model/dbinterface/GraphParams.h"
#include "model/dbinterface/I_Db.h"
#include "settings/StrCommon.h"
#include "settings/UserGlobalSettings.h"


// With either parameters or database missing, m_buffer stays null for the life of the window.
CSpeedDomainWnd::CSpeedDomainWnd(GraphParams* params, I_Db* db, QWidget* parent, bool ownsParams)
    : CGraphWnd(params, db, parent, ownsParams)
{
    m_cursor.m_owner = this;
    if (params && db)
        m_buffer = std::make_unique<CBufferNTrendCells>(db->TreeRoot.Get(), params);
}

CSpeedDomainWnd::~CSpeedDomainWnd()
{
    // The worker reads the buffer; it must be gone first.
    StopWorker();
    // Released here explicitly, while the other members and the base class are still intact.
    m_buffer.reset();
}

bool CSpeedDomainWnd::ContainsCell(const CDataCell* cell) const { return m_buffer && m_buffer->ContainsCell(cell); }

// Scans the generators in order and answers with the cell of the first one the buffer regards as
// current; null when there is none.
CDataCell* CSpeedDomainWnd::GetCurrentCell()
{
    if (!m_buffer)
        return nullptr;
    for (int i = 0; i < m_buffer->GetGeneratorCount(); ++i) {
        CINTrendGen_StaticDC* generator = m_buffer->GetGenerator(i);
        if (m_buffer->IsCurrent(generator))
            return generator->GetCell();
    }
    return nullptr;
}

// The result is 0 on every path and says nothing about whether the time was synchronised.
int CSpeedDomainWnd::OnCursorMoved()
{
    if (!m_buffer || m_cursor.GetType() == 0)
        return 0;
    SyncTime();
    return 0;
}

void CSpeedDomainWnd::RefreshCursorBar(int)
{
    InvalidateCursorBar();
    OnCursorMoved();
}

void CSpeedDomainWnd::ReloadGraph(bool) { Reload(); }

void CSpeedDomainWnd::Reload() {}

// True means Reload was called, not that loading has finished or succeeded.
bool CSpeedDomainWnd::ReloadIfChanged()
{
    if (!m_buffer || !m_buffer->CheckModified())
        return false;
    Reload();
    return true;
}

// Without a cursor there is no position to send, and a window that finds no page sends nothing.
// The window passes itself along as the sender.
void CSpeedDomainWnd::SendTimeToPage()
{
    if (!m_buffer || m_cursor.GetType() == 0)
        return;
    if (IGraphPage* page = FindPage())
        page->BroadcastTime(m_cursor.GetX(), this);
}

// The output is set to 0.0 first, so it is defined even when there is no buffer and the conversion
// is skipped.
bool CSpeedDomainWnd::GetTime(double& time)
{
    time = 0.0;
    return m_buffer && SpeedDomainTime(m_cursor.GetType(), m_cursor.GetX(), m_timeScale, time);
}

void CSpeedDomainWnd::UpdateCaption() { SetCaption(GetTitle()); }

QString CSpeedDomainWnd::GetTitle() const { return m_buffer ? m_buffer->GetTitle() : QString(); }

// An empty buffer counts as saved, and this is tested before the view-only check: a window without
// data answers true even on a view-only database, one with data answers false there.
bool CSpeedDomainWnd::SaveChanges()
{
    if (!m_buffer)
        return false;
    if (!m_buffer->HasData())
        return true;
    // A view-only database keeps its cells as they are.
    if (GetDb() && GetDb()->IsViewOnly())
        return false;
    return m_buffer->SaveView();
}

bool CSpeedDomainWnd::HasData() { return m_buffer && m_buffer->HasData(); }

GraphView* CSpeedDomainWnd::GetGraphView() { return GetParams() ? &GetParams()->ViewParams : nullptr; }

int CSpeedDomainWnd::GetGridType() const
{
    return SpeedDomainGrid(GetParams() ? GetParams()->ViewParams.Grid : 0);
}

// These windows report no alarm; level is still set to -1 so that the caller does not keep an old
// value.
bool CSpeedDomainWnd::GetAlarmLevel(int& level) const
{
    level = -1;
    return false;
}

bool CSpeedDomainWnd::IsCancelled() const { return GetCancelFlag()->load() != 0; }

// False for unknown ids or a missing buffer lets the caller go on looking for a handler. True
// means the id was taken, whatever the called action achieved.
bool CSpeedDomainWnd::OnSharedCommand(int id)
{
    CBufferNTrendCells* buffer = GetBuffer();
    if (!buffer)
        return false;
    switch (id) {
    case 33544:
        SetGrid(1);
        return true;
    case 33549:
        SetGrid(2);
        return true;
    case 33550:
        SetGrid(3);
        return true;
    case 33551:
        SetGrid(4);
        return true;
    case kCmdCursorNone:
        SetCursorType(0);
        return true;
    case kCmdCursorSingle:
        SetCursorType(1);
        return true;
    case 33621:
        AutoScale();
        return true;
    case 33630:
        SaveAsPng();
        return true;
    case 33632:
        PrintGraph();
        return true;
    case 33641:
        // Works as a toggle: a current value of 0 shows the labels, any other value hides them.
        ShowLabels(buffer->GetDisplayUserLabel() == 0);
        return true;
    case 33691:
        OpenZoomDialog();
        return true;
    default:
        return false;
    }
}

bool CSpeedDomainWnd::OnLegendCommand(int id)
{
    if (!GetBuffer())
        return false;
    switch (id) {
    case 33809:
    case 33789:
    case 33790:
    case 33791:
    case 33792: {
        // The chain names four ids and leaves 1 for the remaining case, 33792. A new case label
        // above must be added here too, or it would silently become position 1.
        const int position = id == 33809 ? 2 : id == 33789 ? 3 : id == 33790 ? 4 : id == 33791 ? 5 : 1;
        GetBuffer()->SetLegendPos(position);
        // The position is stored in any case; only the redraw depends on the window being enabled.
        if (IsEnabled())
            Request(5);
        return true;
    }
    default:
        return false;
    }
}

// Same contract as SwitchRecordCursorBar, but the items are removed through the bar itself.
bool CSpeedDomainWnd::SwitchCursorBar(int type)
{
    if (type != 0) {
        if (GetCursorBar().IsCreated())
            GetCursorBar().RemoveAllItems();
        else if (!CreateCursorBar())
            return false;
        return true;
    }
    if (!GetCursorBar().IsCreated())
        return false;
    GetCursorBar().RemoveAllItems();
    return DestroyCursorBar();
}

// Null for a missing overlay, another kind of overlay or a label that is not the user's own, so
// one null test is enough for the caller.
CMovableLabel* CSpeedDomainWnd::UserLabel(IMovable* overlay)
{
    auto* label = overlay && overlay->GetKind() == IMovable::kKindLabel ? dynamic_cast<CMovableLabel*>(overlay)
                                                                         : nullptr;
    return label && label->m_type == CMovableLabel::kTypeUser ? label : nullptr;
}

void CSpeedDomainWnd::SetGrid(int grid)
{
    if (!m_buffer || !GetParams())
        return;
    // Passed through SpeedDomainGrid before storing, the same rule GetGridType applies when
    // reading.
    GetParams()->ViewParams.Grid = SpeedDomainGrid(grid);
    Request(4);
}

bool CSpeedDomainWnd::AreLabelsShown()
{
    return m_buffer && SpeedDomainLabelsShown(GetParams(), GetUserSettings().DisplayUserLabel) != 0;
}

void CSpeedDomainWnd::ShowLabels(bool show)
{
    if (!m_buffer)
        return;
    Cancel();
    // Must be read before the parameters change, or the comparison below could not detect a
    // switch. The choice is stored even when it equals the visible state, which may have come from
    // the user setting.
    const bool old = AreLabelsShown();
    if (GetParams())
        GetParams()->ViewParams.DisplayUserLabel = show ? 1 : 0;
    if (show == old)
        return;
    // The overlays are rebuilt: no command may reach an old one.
    Context().ClearOverlay();
    for (int i = 0; i < m_buffer->GetGeneratorCount(); ++i)
        m_buffer->GetGenerator(i)->ReloadOverlays();
    Request(2);
}

bool CSpeedDomainWnd::CanAddCursorLabel()
{
    const int type = m_cursor.GetType();
    return m_buffer && type >= 1 && type <= 9;
}

// Appends to the list without clearing it; without a buffer the list is left as it was.
void CSpeedDomainWnd::GetCursorTypeList(std::vector<GraphRibbonEntry>& entries)
{
    if (!m_buffer)
        return;
    GraphRibbonEntry none;
    none.value = 0;
    none.text = GraphWndText("Cursors", "None", "None");
    entries.push_back(none);
    GraphRibbonEntry single;
    single.value = 1;
    single.text = GraphWndText("Cursors", "Simple", "Single");
    entries.push_back(single);
}

// The leading :: selects the free function of the same name, which this member would otherwise
// hide.
void CSpeedDomainWnd::AddCursorMenuItems(CGraphMenu& menu)
{
    std::vector<GraphRibbonEntry> types;
    GetCursorTypeList(types);
    ::AddCursorMenuItems(menu, types, m_cursor.GetType());
}

// True when an active line exists afterwards. The second and third list may be null, but a null
// first list ends the search at once. With an empty first list and two inactive lines in the
// second, the first of those two becomes active.
bool CSpeedDomainWnd::EnsureActiveLine(const std::vector<INTrendProvider*>* first,
                                       const std::vector<INTrendProvider*>* second,
                                       const std::vector<INTrendProvider*>* third)
{
    if (!first)
        return false;
    const std::vector<INTrendProvider*>* lists[] = {first, second, third};
    // All lists are searched before anything is changed, so an active line in the third list is
    // kept rather than replaced by one from the first.
    for (const auto* list : lists) {
        if (!list)
            continue;
        for (INTrendProvider* line : *list) {
            if (line && line->IsActive())
                return true;
        }
    }
    for (const auto* list : lists) {
        if (!list || list->empty())
            continue;
        INTrendProvider* line = list->front();
        // Only the first non-empty list is tried: if its front line is null or has another kind of
        // generator, the result is false and later lists are not consulted.
        auto* generator = line ? dynamic_cast<CINTrendGen_StaticDC*>(line->GetGenerator()) : nullptr;
        if (!generator)
            return false;
        generator->SetActiveLine(line);
        return true;
    }
    return false;
}

// Adds the label pointers after the existing entries; a line without a label list adds nothing.
void CSpeedDomainWnd::AppendLineLabels(INTrendProvider* line, std::vector<IMovable*>& list)
{
    if (!line)
        return;
    if (MovableList* labels = line->GetLabels())
        list.insert(list.end(), labels->begin(), labels->end());
}

void CSpeedDomainWnd::SetPhaseType(int type)
{
    if (!m_buffer)
        return;
    Cancel();
    m_buffer->SetPhaseType(type);
    // The bar is marked for rebuilding as well, since its contents were made under the previous
    // phase type.
    SetCursorBarDirty();
    Request(2);
}

// Writing needs the user's right and a database that is not view-only; a missing database does not
// block it. A refusal has already been shown to the user when false is returned.
bool CSpeedDomainWnd::CheckDataWrite()
{
    if (HasDataWriteRight() && !(GetDb() && GetDb()->IsViewOnly()))
        return true;
    GetGraphPrompts()->ShowWarning(this, g_strCommon.Warning, g_strCommon.msgNoPremision);
    return false;
}
