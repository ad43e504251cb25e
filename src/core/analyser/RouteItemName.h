#pragma once

#include <QString>
#include <QStringList>

class I_TreeItem;

// Short names of route items for the instruments' displays.

// Appends the item's name, then its parent's and so on; stops before stop (never
// collected) or after the root. The item's own name comes first.
void CollectPathNames(const I_TreeItem* item, QStringList& names, const I_TreeItem* stop);

// The names from below stop down to the item, joined by "/", in at most
// maxLength UTF-16 units: ancestors' names are shortened in fixed steps (head,
// full stops, tail), and when even the shortest step is too long, the first
// character of the longest name is removed round by round. Empty for a null
// item. When the separators alone exceed maxLength, the result is the shortest
// text reachable (all names emptied).
QString MakeRouteItemName(const I_TreeItem* item, const I_TreeItem* stop, int maxLength);
// The same on a collected path (the item's own name first).
QString MakeRouteItemName(QStringList names, int maxLength);
