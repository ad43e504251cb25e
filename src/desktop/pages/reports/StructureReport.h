#pragma once

#include "pages/reports/HTMLReport.h"

// The plant structure of the selection: every selected item with its whole
// subtree and its ancestors up to the root, as nested lists by tree level.
class CStructureReport : public HTMLReport
{
public:
    int BuildHtml(QString& out) override;
    // Copies the items, then completes the list (ExpandSubtrees).
    void SetItems(const std::vector<I_DB_TreeItem*>& items) override;
    int GetReportType() const override { return 5; }

    // Each item followed by its subtree in depth-first order (items already at
    // or after the insertion point stay where they are), then every missing
    // ancestor put before its first descendant. Nothing is removed or sorted.
    void ExpandSubtrees();
};
