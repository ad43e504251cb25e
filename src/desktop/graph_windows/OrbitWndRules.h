#pragma once

#include "graph/DrawPrimitives.h"

#include <vector>

class CScale;

// The widget-free rules of the orbit window: its views, the three-pane split
// and the orbit's equal axes.

// The stored ViewType when 1 to 5 (3 shows nothing), else the Orbit_Graph_v2
// setting when that is 1 to 5, else 4 (the orbit).
int OrbitViewType(int stored, int setting);
// The panes of the view-5 split: A the top-left quarter, B the bottom-left
// quarter, the orbit the right half (one pixel wider on an odd width). False,
// and no panes, for an empty area.
bool OrbitThreePanes(const PixelRect& area, std::vector<PixelRect>& panes);
// The orbit plot's axes after a fit: each range centred on 0, then the larger
// extent copied into the other, so both show the same range. No margin.
void EqualCentredOrbitScales(CScale& x, CScale& y);
// A proposed orbit range for the zoom dialog: symmetric about 0 with the larger
// of |min| and |max|, then widened symmetrically by 0.1.
void SymmetricOrbitRange(CScale& range);
// The step of Left and Right: the orbit line's sample step, else line A's,
// else line B's (each given only when it exists); false without any.
bool OrbitKeyStep(const double* orbitStep, const double* stepA, const double* stepB, double& step);
