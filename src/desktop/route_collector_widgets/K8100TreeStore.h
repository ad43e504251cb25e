#pragma once

#include <vector>

class CBranch;
class CInstrumentProject;
class I_TreeItem;
class QObject;

// Stores a collector pane's items under a branch and shows the new items in the
// plant tree view (a CMyTree; null or another object: nothing is shown). The
// content pane's store; returns 0.
int StoreK8100ItemsInTree(CInstrumentProject* project, const std::vector<I_TreeItem*>& items, QObject* plantTree,
                          CBranch* branch);
