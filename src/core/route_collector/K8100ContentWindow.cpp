/*
 * Keeps one pane factory for the whole program in a function-local static; registering again
 * replaces it, and an empty one yields null.
 */
#include "route_collector/K8100ContentWindow.h"

namespace {

K8100ContentWndFactory& Factory()
{
    static K8100ContentWndFactory factory;
    return factory;
}

} // namespace

void RegisterK8100ContentWnd(K8100ContentWndFactory factory) { Factory() = std::move(factory); }

QObject* CreateK8100ContentWnd(CInstrumentProject* project, QObject* parent)
{
    return Factory() ? Factory()(project, parent) : nullptr;
}
