#pragma once

#include "dbwindow/DbGraphCommands.h"

class IGraphWnd;

// The active graph window as the graph commands see it, read and driven only
// through IGraphWnd, so that every window kind (also those added later)
// answers for itself. Widget free.

// The facts of graph; all "no" for a null graph.
ActiveGraphFacts ReadActiveGraphFacts(IGraphWnd* graph);

// Applies op to graph. Operations that only the window's own class or the
// page can carry out (minimise/maximise, the trend limit view, sending the
// cursor) are left to the caller: false for them.
bool ForwardGraphOp(IGraphWnd& graph, GraphOp op, int value);
