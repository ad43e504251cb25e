/*
 * Builds a slash-separated path name for a tree item and shortens it to a maximum length. The
 * names are collected from the item upwards and joined in reverse. If the full path is too long,
 * the steps are tried from mild to strong, each on the full names, and the first fit wins. Only
 * when all steps fail are characters removed for good, and the item's own name can then shrink
 * too.
 */
#include "instruments/analyser/RouteItemName.h"

#include "model/TreeItem.h"

namespace {

// A name longer than max keeps head characters in front and tail at the end, with dots filling up
// to max. With {9, 3, 4}, "Compressor" (10) becomes "Com..ssor" (9).
struct Step
{
    int max;
    int head;
    int tail;
};

constexpr Step kSteps[] = {{9, 3, 4}, {8, 3, 3}, {7, 2, 3}, {6, 2, 3}, {5, 2, 2}, {4, 1, 2}, {3, 1, 1}, {2, 1, 0}};
constexpr Step kFinalStep = {4, 1, 2};

QString Shorten(const QString& name, const Step& step)
{
    if (name.size() <= step.max)
        return name;
    const int dots = step.max - step.head - step.tail;
    return name.left(step.head) + QString(dots > 0 ? dots : 0, QLatin1Char('.')) + name.right(step.tail);
}

// Top-most ancestor first; the item (index 0) is never shortened by a step.
QString Join(const QStringList& names, const Step* step)
{
    QString out;
    for (qsizetype i = names.size() - 1; i >= 0; --i) {
        out += (step && i > 0) ? Shorten(names[i], *step) : names[i];
        if (i > 0)
            out += QLatin1Char('/');
    }
    return out;
}

} // namespace

void CollectPathNames(const I_TreeItem* item, QStringList& names, const I_TreeItem* stop)
{
    // The item's own name is added before stop is compared, so the list is not empty for a
    // non-null item. The stop item itself is left out when it is reached as a parent.
    while (item) {
        names.append(item->GetName());
        const I_TreeItem* parent = item->GetParent();
        if (!parent || parent == stop)
            return;
        item = parent;
    }
}

QString MakeRouteItemName(const I_TreeItem* item, const I_TreeItem* stop, int maxLength)
{
    if (!item)
        return QString();
    QStringList names;
    CollectPathNames(item, names, stop);
    return MakeRouteItemName(names, maxLength);
}

QString MakeRouteItemName(QStringList names, int maxLength)
{
    QString out = Join(names, nullptr);
    if (out.size() <= maxLength)
        return out;
    for (const Step& step : kSteps) {
        out = Join(names, &step);
        if (out.size() <= maxLength)
            return out;
    }
    // Removing characters until it fits; once every name is empty nothing
    // shorter exists, so the loop ends there instead of running for ever.
    for (;;) {
        // On a tie the lowest index wins, so the name nearest the item loses its first character.
        qsizetype longest = 0;
        for (qsizetype i = 1; i < names.size(); ++i) {
            if (names[i].size() > names[longest].size())
                longest = i;
        }
        if (names[longest].isEmpty())
            return out;
        names[longest].remove(0, 1);
        // Ancestors over four characters are still cut to four here, so one removal may leave the
        // total length unchanged and the loop simply goes round again.
        out = Join(names, &kFinalStep);
        if (out.size() <= maxLength)
            return out;
    }
}
