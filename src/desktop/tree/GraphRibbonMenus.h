#pragma once

#include "graph/IGraphWnd.h"

#include <vector>

// The ribbon drop-downs that follow the active graph window: "Graph Type"
// takes the window's list as it is, the cursor "Type" drop-down maps each
// cursor type 0 to 9 to its command and image. Free of widgets.
namespace GraphRibbonMenus {

// Cursor entries ({cursor type in value, text}) as drop-down entries {text,
// command id, image}; types outside 0 to 9 are skipped.
std::vector<GraphRibbonEntry> CursorItems(const std::vector<GraphRibbonEntry>& cursors);
// The command id of a cursor type; 0 outside 0 to 9.
int CursorCommand(int cursorType);

} // namespace GraphRibbonMenus
