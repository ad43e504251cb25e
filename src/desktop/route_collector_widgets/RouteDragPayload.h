#pragma once

#include "app/controls/DragFormats.h"

#include <QByteArray>
#include <QString>

#include <vector>

class CRoute;

// The "Route" drag of the routes pane: the common 12-byte RoutePayload
// (DragFormats.h). Its routes word is a DragHandles handle of a
// std::vector<CRoute*> holding the one route of the line under the mouse; count
// is 1; the third word is 0 and means nothing. The handle resolves only while
// the drag runs (the pane removes it when QDrag::exec returns), so a receiver
// reads the routes inside its Drop and keeps no pointer past it. Allowed
// effects: copy, move and link. User-interface thread.
inline std::uint16_t RouteDragFormatId()
{
    return DragFormatRegistry::GetClipboardFormatId(QString::fromLatin1(kDragFormatRoute));
}

// The dragged routes; null when the bytes are not a "Route" payload of this
// process, its handle names nothing (any more) or the count does not match.
inline const std::vector<CRoute*>* ResolveRouteDrag(const QByteArray& bytes)
{
    RoutePayload payload;
    if (!DecodePayload(bytes, payload) || payload.count < 0)
        return nullptr;
    const auto* routes = DragHandles::Resolve<std::vector<CRoute*>>(payload.routes);
    if (!routes || routes->size() != size_t(payload.count))
        return nullptr;
    return routes;
}
