#pragma once

#include "tree/DbTreeHost.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// A database window stand-in: records what the tree asks of it and holds a
// tab strip of pages (flag: the tab's window is a page; its alarm colour).
class RecordingHost : public IDbTreeHost
{
public:
    void OnTreeSelectionChanged() override { calls << QStringLiteral("selection"); }
    void OnTreeFocused() override { calls << QStringLiteral("focused"); }
    bool ActivateGraphPage(int index) override
    {
        calls << QStringLiteral("page %1").arg(index);
        return index < static_cast<int>(tabs.size());
    }
    void FocusNextGraphItem() override { calls << QStringLiteral("next graph window"); }
    int GetGraphTabCount() const override { return static_cast<int>(tabs.size()); }
    bool GetGraphTabAlarmColor(int index, int& colour) const override
    {
        if (!tabs[size_t(index)].first)
            return false;
        colour = tabs[size_t(index)].second;
        return true;
    }
    void SetGraphTabAlarmIcon(int index, int colour) override { icons[size_t(index)] = colour; }
    void OnCellReread(CDataCell*) override { calls << QStringLiteral("cell reread"); }

    QStringList TakeCalls() { return std::exchange(calls, {}); }

    QStringList calls;
    std::vector<std::pair<bool, int>> tabs;
    std::vector<int> icons;
};
