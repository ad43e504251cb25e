/*
 * Keeps one process-wide factory function and calls it to create a project's route tree window;
 * registering again replaces the previous factory, and an empty one turns window creation off.
 */
#include "analyser/ZR8RouteTreeView.h"

#include <utility>

namespace {

ZR8RouteTreeWndFactory& Factory()
{
    static ZR8RouteTreeWndFactory factory;
    return factory;
}

} // namespace

void RegisterZR8RouteTreeWnd(ZR8RouteTreeWndFactory factory) { Factory() = std::move(factory); }

QObject* CreateZR8RouteTreeWnd(CInstrumentProject* project, QObject* parent, IZR8RouteTreeView*& view)
{
    view = nullptr;
    if (!Factory())
        return nullptr;
    return Factory()(project, parent, view);
}
