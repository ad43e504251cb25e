#include "pages/reports/StructureReport.h"

#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/dbinterface/BearingRec.h"
#include "pages/reports/HtmlMarkup.h"
#include "pages/reports/ReportTexts.h"
#include "settings/StrDataType.h"

#include <unordered_set>

void CStructureReport::SetItems(const std::vector<I_DB_TreeItem*>& items)
{
    HTMLReport::SetItems(items);
    ExpandSubtrees();
}

void CStructureReport::ExpandSubtrees()
{
    // The selection comes in tree order without repeats (the tree's rows).
    // Then expanding each item in place gives every selected item followed by
    // its subtree depth first, where a selected descendant is left out (it
    // keeps its own later place and brings its own subtree); and an item lacks
    // its parent only when no ancestor of it is in the list yet, in which case
    // all its ancestors go before it, root first.
    const std::vector<I_DB_TreeItem*> selected = std::move(m_items);
    std::unordered_set<const I_DB_TreeItem*> marked(selected.begin(), selected.end());
    std::vector<I_DB_TreeItem*> chain;
    std::vector<I_DB_TreeItem*> stack;
    m_items.clear();
    m_items.reserve(selected.size());
    for (I_DB_TreeItem* item : selected) {
        if (!item)
            continue;
        chain.clear();
        I_DB_TreeItem* up = item->GetParent();
        while (up && !marked.count(up)) {
            chain.push_back(up);
            up = up->GetParent();
        }
        if (!up) {
            // No ancestor in the list: the whole way up goes before the item.
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                marked.insert(*it);
                m_items.push_back(*it);
            }
        }
        m_items.push_back(item);
        stack.clear();
        for (unsigned c = item->GetChildCount(); c > 0; --c)
            stack.push_back(item->GetChild(c - 1));
        while (!stack.empty()) {
            I_DB_TreeItem* next = stack.back();
            stack.pop_back();
            if (marked.count(next))
                continue;
            m_items.push_back(next);
            for (unsigned c = next->GetChildCount(); c > 0; --c)
                stack.push_back(next->GetChild(c - 1));
        }
    }
}

namespace {

QString PointTypeText(int type)
{
    switch (type) {
    case kBranchMeasPoint1D: return g_strChannelSensors.Point_1D;
    case kBranchMeasPoint2D: return g_strChannelSensors.Point_2D;
    default: return g_strChannelSensors.Point_3D;
    }
}

} // namespace

int CStructureReport::BuildHtml(QString& out)
{
    QString html = HtmlHeading(1, g_strHTML_Protocol.Report_Structure) + QLatin1String("<ul>");
    int depth = 0;
    for (I_DB_TreeItem* item : m_items) {
        if (!item)
            continue;
        const int level = item->GetLevel();
        if (depth < level) {
            depth = level;
            html += QLatin1String("<ul>");
        }
        while (depth > level) {
            html += QLatin1String("</ul>");
            --depth;
        }
        html += QLatin1String("<li>") + HtmlEscape(item->GetName());
        if (item->GetItemClass() == kItemClassCell) {
            const QString params = static_cast<CDataCell*>(item)->GetParamText();
            if (!params.isEmpty())
                html += QLatin1String("&nbsp&nbsp [") + HtmlEscape(params) + QLatin1Char(']');
        } else if (item->GetItemClass() == kItemClassBranch) {
            auto* branch = static_cast<CBranch*>(item);
            if (branch->Type >= kBranchMeasPoint1D && branch->Type <= kBranchMeasPoint3D) {
                html += QLatin1String("&nbsp&nbsp [") + HtmlEscape(PointTypeText(branch->Type));
                std::vector<BearingRec> bearings;
                if (branch->GetInheritedBearings(bearings)) {
                    for (const BearingRec& bearing : bearings)
                        html += QLatin1String(", ") + HtmlEscape(bearing.Name);
                }
                html += QLatin1Char(']');
            }
        }
        html += QLatin1String("</li>");
    }
    for (int i = 0; i < depth; ++i)
        html += QLatin1String("</ul>");
    html += QLatin1String("</ul>");
    out = html;
    return 1;
}
