// The spectrum window's context menu, its command handler and the label, zoom,
// band, speed and axis commands they start.
#include "graph/windows/GraphWndSpec.h"

#include "calc/lines/BufferSpec.h"

// Stores the place of a context menu request, its point, canvas and overlay, in Context(), where
// later code can read which items it concerned. Command ids go unchanged to the CGraphWndDyn
// handler and its answer is returned as it stands, so OnCommand adds no ids of its own here. An id
// that needs special treatment in this window has to be caught before that forwarding call.
void GraphWnd_Spec::OpenContextMenu(unsigned flags, int x, int y, IGraph* canvas, IMovable* overlay)
{
    // The flags have no influence on what is stored; the macro only keeps the compiler from
    // warning about the unused parameter.
    Q_UNUSED(flags);
    Context().Set(QPoint(x, y), canvas, overlay);
}

CGraphMenu GraphWnd_Spec::BuildContextMenu() { return CGraphMenu(); }

bool GraphWnd_Spec::OnCommand(int id) { return CGraphWndDyn::OnCommand(id); }

void GraphWnd_Spec::OnCanvasDoubleClick(unsigned, int, int, IGraph*, IMovable*) {}

bool GraphWnd_Spec::CanAddCursorLabel() { return false; }

void GraphWnd_Spec::AddCursorLabel() {}

void GraphWnd_Spec::OpenZoomDialog() {}

void GraphWnd_Spec::AddLabelAtPoint() {}

void GraphWnd_Spec::AddLabelAtCursor() {}

void GraphWnd_Spec::EditLabel() {}

void GraphWnd_Spec::DeleteLabel() {}

void GraphWnd_Spec::DeleteAllUserLabels() {}

void GraphWnd_Spec::SaveAsUser() {}

void GraphWnd_Spec::SetLabelLayer(int) {}

void GraphWnd_Spec::AutoScaleAtPoint() {}

void GraphWnd_Spec::AddBand() {}

void GraphWnd_Spec::EditBand() {}

void GraphWnd_Spec::DeleteBand() {}

void GraphWnd_Spec::NewBandLimits() {}

void GraphWnd_Spec::EditBandLimits() {}

void GraphWnd_Spec::SetOrderType(int) {}

void GraphWnd_Spec::SetSortBy(int) {}

void GraphWnd_Spec::SetDetectType(int) {}

void GraphWnd_Spec::SetAxisXType(int) {}

void GraphWnd_Spec::SetAxisYType(int) {}

void GraphWnd_Spec::SetLegendPosition(int) {}

void GraphWnd_Spec::ExportTrend() {}

void GraphWnd_Spec::EnterSpeed() {}

void GraphWnd_Spec::CycleLabelLayer() {}

bool GraphWnd_Spec::CanScrollLine() { return false; }

void GraphWnd_Spec::ScrollLine() {}
