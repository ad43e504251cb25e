// The spectrum window's band display, axis units and quantity switching.
#include "graph/windows/GraphWndSpec.h"

#include "calc/lines/BufferSpec.h"

void GraphWnd_Spec::SetBandsMode(int) {}

void GraphWnd_Spec::OpenUnitDialog() {}

UnitDesc GraphWnd_Spec::GetYUnit() const { return m_buffer ? m_buffer->GetViewUnit() : UnitDesc(); }

void GraphWnd_Spec::ChangeXUnit() {}

void GraphWnd_Spec::SetAxisXUnit(int) {}

bool GraphWnd_Spec::CanSwitchQuantity() { return false; }

void GraphWnd_Spec::CycleQuantity() {}

void GraphWnd_Spec::SetQuantity(int) {}
