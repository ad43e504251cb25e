#include "analyser/RouteItemName.h"

#include "model/TreeItem.h"

#include <algorithm>

namespace {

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

// The length Join gives, without building the text.
qsizetype JoinedLength(const QStringList& names, const Step* step)
{
    qsizetype length = names.size() - 1;
    for (qsizetype i = 0; i < names.size(); ++i)
        length += (step && i > 0) ? std::min<qsizetype>(names[i].size(), step->max) : names[i].size();
    return length;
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
    if (names.isEmpty())
        return QString();
    // Lengths are counted first; only the answer is built.
    if (JoinedLength(names, nullptr) <= maxLength)
        return Join(names, nullptr);
    for (const Step& step : kSteps) {
        if (JoinedLength(names, &step) <= maxLength)
            return Join(names, &step);
    }
    // Removing characters until it fits; once every name is empty nothing
    // shorter exists, so the loop ends there instead of running for ever.
    for (;;) {
        qsizetype longest = 0;
        for (qsizetype i = 1; i < names.size(); ++i) {
            if (names[i].size() > names[longest].size())
                longest = i;
        }
        if (names[longest].isEmpty())
            return Join(names, &kFinalStep);
        names[longest].remove(0, 1);
        if (JoinedLength(names, &kFinalStep) <= maxLength)
            return Join(names, &kFinalStep);
    }
}
