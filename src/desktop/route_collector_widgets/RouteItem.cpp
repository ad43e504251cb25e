/*
 * Models one line of a route tree: a line without an Object takes its name from the route, the
 * others stand for plant items. AttachChild and RemoveChild keep Children and ParentLine in step,
 * and names and paths are worked out on demand by following ParentLine upwards.
 */
#include "route_collector_widgets/RouteItem.h"

#include "model/dbinterface/Route.h"

#include <algorithm>

RouteItem::RouteItem(CRoute* route, I_DB_TreeItem* object)
    : Route(route), Object(object), m_level(object ? object->GetLevel() : 0)
{
}

QString RouteItem::GetName() const
{
    if (!Object)
        return Route ? Route->GetName() : QString();
    // Directly below a route line the plant parent is added for context: Pump in Hall reads
    // Hall\Pump, while deeper lines show only their own name.
    if (ParentLine && ParentLine->IsRouteLine()) {
        if (const I_DB_TreeItem* plantParent = Object->GetParent())
            return plantParent->GetName() + QLatin1Char('\\') + Object->GetName();
    }
    return Object->GetName();
}

I_TreeItem* RouteItem::GetParent() const { return ParentLine; }

I_TreeItem* RouteItem::GetChild(unsigned index) const
{
    return index < Children.size() ? Children[index] : nullptr;
}

void RouteItem::SetChild(unsigned index, I_TreeItem* item)
{
    if (index < Children.size())
        if (auto* line = dynamic_cast<RouteItem*>(item))
            Children[index] = line;
}

bool RouteItem::RemoveChild(I_TreeItem* item)
{
    const auto it = std::find(Children.begin(), Children.end(), item);
    if (it == Children.end())
        return false;
    (*it)->ParentLine = nullptr;
    // The line is only unlinked here, not deleted.
    Children.erase(it);
    return true;
}

int RouteItem::GetSortId() const { return Object ? Object->GetSortId() : 0; }

bool RouteItem::HasChildren() const { return !Object || Object->GetItemClass() != kItemClassCell; }

bool RouteItem::IsCellLine() const { return Object && Object->GetItemClass() == kItemClassCell; }

void RouteItem::AttachChild(RouteItem* child)
{
    child->ParentLine = this;
    // After the siblings that come before it or at its place in the plant tree.
    const int sortId = child->GetSortId();
    // Relies on the siblings being in order already: adding 20 to 10, 20, 30 places it after the
    // existing 20.
    const auto at = std::find_if(Children.begin(), Children.end(),
                                 [sortId](const RouteItem* line) { return line->GetSortId() > sortId; });
    Children.insert(at, child);
}

// For route R1 with Hall\Pump and a Bearing below it, the result is R1\Hall\Pump\Bearing.
QString RouteItem::GetFullPath() const
{
    QString path = GetName();
    for (const RouteItem* line = ParentLine; line; line = line->ParentLine)
        path = line->GetName() + QLatin1Char('\\') + path;
    return path;
}
