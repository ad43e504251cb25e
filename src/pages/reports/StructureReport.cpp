/*
 * Turns a selection of tree items into a nested HTML list. SetItems hands the selection to the
 * base class, then ExpandSubtrees widens m_items with the descendants and missing ancestors.
 * BuildHtml walks this flat list and derives the nesting from the items' levels alone, so it
 * depends on parents standing before their children.
 */
#include "pages/reports/StructureReport.h"

#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/dbinterface/BearingRec.h"
#include "pages/reports/HtmlMarkup.h"
#include "pages/reports/ReportTexts.h"
#include "settings/StrDataType.h"

#include <list>
#include <unordered_set>

void CStructureReport::SetItems(const std::vector<I_DB_TreeItem*>& items)
{
    HTMLReport::SetItems(items);
    ExpandSubtrees();
}

void CStructureReport::ExpandSubtrees()
{
    // The selection comes in tree order without repeats (the tree's rows), so
    // an item in the list never stands before the place a test looks from:
    // "at or after the insertion point" and "among the items before" are both
    // plain membership, and a linked list keeps insertion cheap on big trees.
    std::list<I_DB_TreeItem*> list(m_items.begin(), m_items.end());
    std::unordered_set<const I_DB_TreeItem*> present(m_items.begin(), m_items.end());
    for (auto it = list.begin(); it != list.end(); ++it) {
        I_DB_TreeItem* item = *it;
        if (!item)
            continue;
        // The insertion point stays fixed while the children go in before it, so they keep their
        // order: A, D with children B and C of A becomes A, B, C, D. The outer loop then reaches B
        // and puts its children between B and C, which covers the whole subtree.
        auto at = std::next(it);
        for (unsigned c = 0; c < item->GetChildCount(); ++c) {
            I_DB_TreeItem* child = item->GetChild(c);
            if (!present.insert(child).second)
                continue;
            list.insert(at, child);
        }
    }
    std::vector<I_DB_TreeItem*> missing;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (!*it)
            continue;
        missing.clear();
        // The climb stops at the first ancestor already in the list. For a lone C below A and B it
        // collects B, then A; the reversed insertion below gives A, B, C. Entering them in present
        // keeps a later sibling from adding them again.
        for (I_DB_TreeItem* parent = (*it)->GetParent(); parent && !present.count(parent); parent = parent->GetParent())
            missing.push_back(parent);
        // Topmost first, each directly before its child.
        for (auto m = missing.rbegin(); m != missing.rend(); ++m) {
            present.insert(*m);
            list.insert(it, *m);
        }
    }
    m_items.assign(list.begin(), list.end());
}

namespace {

// Types other than the 1D and 2D points get the 3D text; BuildHtml calls this only for types from
// 1D to 3D.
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
        // Levels 0, 1, 2, 1 open a list at the second and third item and close one at the fourth.
        // A rise opens a single list, so the level has to grow by one at a time; the parents added
        // by ExpandSubtrees serve that.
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
        // The item class decides which static_cast is valid, so it has to be tested before the
        // cast.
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
    // Closes the lists the last item left open, depth of them; the outermost one, opened with the
    // heading, is closed separately after the loop.
    for (int i = 0; i < depth; ++i)
        html += QLatin1String("</ul>");
    html += QLatin1String("</ul>");
    out = html;
    return 1;
}
