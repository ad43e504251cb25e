/*
 * Supplies the neutral answers behind the graph window callback interface, so that a canvas,
 * ribbon or page can call a window without first asking what kind it is. Actions do nothing and
 * queries mostly return false, null or zero. No state is kept and the bodies do not call each
 * other, so overriding one leaves the rest unchanged.
 */
#include "graph/IGraphWnd.h"

#include "common/Units.h"

// The destructor is pure virtual, which keeps the class abstract, but derived destructors still
// call it, so this definition is required for linking.
IGraphWnd::~IGraphWnd() = default;

void IGraphWnd::OnCanvasMouseDown(unsigned, int, int) {}
void IGraphWnd::OnCanvasMouseMove(unsigned, int, int) {}
void IGraphWnd::OnCanvasDoubleClick(unsigned, int, int, IGraph*, IMovable*) {}
void IGraphWnd::OnCanvasKey(int, int, unsigned, IGraph*) {}
void IGraphWnd::OnCanvasWheel(unsigned, int, int, int, IGraph*) {}
void IGraphWnd::OpenContextMenu(unsigned, int, int, IGraph*, IMovable*) {}
void IGraphWnd::OnCanvasFocus(IGraph*, bool) {}
void IGraphWnd::RefreshCursorBar(int) {}
void IGraphWnd::UpdateCursorBar(void*) {}
void IGraphWnd::SyncDataList(unsigned, QPoint) {}
bool IGraphWnd::IsStackedView() { return false; }
bool IGraphWnd::IsCanvasSelected(IGraph*) { return false; }
void IGraphWnd::SelectCanvas(IGraph*) {}
bool IGraphWnd::GetCanvasItems(IDataProvider*, std::vector<IMovable*>*) { return false; }
GraphView* IGraphWnd::GetGraphView() { return nullptr; }
void IGraphWnd::SendTimeToPage() {}
void IGraphWnd::UpdateCaption() {}
void IGraphWnd::Rebuild() {}
bool IGraphWnd::GetExtraTitle(QString&) { return false; }
void IGraphWnd::RefreshDocumentViews() {}
void IGraphWnd::RestartLoad() {}
void IGraphWnd::OnScalesReady() {}
void IGraphWnd::OnDataReady() {}
void IGraphWnd::OnNcPaint() {}
bool IGraphWnd::RequestStage(int) { return false; }
// 1 means idle. A canvas asking a window without a worker therefore sees no pass to wait for,
// which agrees with the empty CancelWorker.
int IGraphWnd::GetWorkerState() { return 1; }
void IGraphWnd::CancelWorker() {}
void IGraphWnd::PostScalesReady() {}
// -1 rather than 0, since 0 could be taken for a group index; it goes with a group count of 0.
int IGraphWnd::GetScaleGroup(int) { return -1; }
int IGraphWnd::GetScaleGroupCount() { return 0; }
void IGraphWnd::ApplyGroupScale(int, const CScale&) {}
CDataCell* IGraphWnd::GetCurrentCell() { return nullptr; }
// The reference is left untouched, so callers must check the result before they use the time.
bool IGraphWnd::GetCurrentRecordTime(double&) { return false; }
void IGraphWnd::GoToRecordTime(double) {}
bool IGraphWnd::GetStaticDisplayUnit(UnitDesc&) { return false; }
bool IGraphWnd::GetPhaseType(int&) { return false; }
bool IGraphWnd::ContainsCell(const CDataCell*) const { return false; }
bool IGraphWnd::GetAlarmLevel(int& level) const
{
    // Written even though the answer is false, so a caller that ignores the result still reads "no
    // severity" and not an unset variable.
    level = -1;
    return false;
}
void IGraphWnd::ReloadGraph(bool) {}
UnitDesc IGraphWnd::GetDisplayUnit() const { return EmptyUnitDesc(); }
void IGraphWnd::GetGraphTypeList(std::vector<GraphRibbonEntry>&) {}
void IGraphWnd::GetCursorTypeList(std::vector<GraphRibbonEntry>&) {}

int IGraphWnd::GetGraphWndKind() { return kGraphWndOther; }

bool IGraphWnd::ReceiveCursor(double, IGraphWnd*) { return false; }
void IGraphWnd::SetSaveOnClose(bool) {}
bool IGraphWnd::HasData() { return false; }
void IGraphWnd::SetGrid(int) {}
void IGraphWnd::AutoScale() {}
void IGraphWnd::OpenZoomDialog() {}
void IGraphWnd::ShowLabels(bool) {}
// Unlike most queries here this answers true: a window without labels has to override it.
bool IGraphWnd::HasLabels() { return true; }
bool IGraphWnd::AreLabelsShown() { return false; }
void IGraphWnd::OpenUnitDialog() {}
bool IGraphWnd::HasXUnit() { return false; }
void IGraphWnd::ChangeXUnit() {}
bool IGraphWnd::CanAddCursorLabel() { return false; }
void IGraphWnd::AddCursorLabel() {}
void IGraphWnd::SetCursorType(int) {}
void IGraphWnd::SetGraphType(int) {}
bool IGraphWnd::CanSelectData() { return false; }
void IGraphWnd::ReloadOrRelayout() {}
bool IGraphWnd::CanSwitchQuantity() { return false; }
int IGraphWnd::GetAxisXMode() { return 0; }
int IGraphWnd::GetCursorMode() { return 0; }
bool IGraphWnd::CanScrollLine() { return false; }
bool IGraphWnd::OnCommand(int) { return false; }
