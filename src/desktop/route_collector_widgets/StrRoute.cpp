#include "route_collector_widgets/StrRoute.h"

namespace {

constexpr StrTextRow<strRoute> kTexts[] = {
    {u"Route", &strRoute::Route, u"Route : '%s'"},
    {u"Routes", &strRoute::Routes, u"Routes"},
    {u"RouteList", &strRoute::RouteList, u"Routes"},
    {u"RouteNameExists", &strRoute::RouteNameExists, u"Route with such name already exists!"},
    {u"ConfirmDeleteRoutes", &strRoute::ConfirmDeleteRoutes, u"Do you really want to delete following route(s)?"},
    {u"ConfirmDeleteItems", &strRoute::ConfirmDeleteItems, u"Do you really want to delete following item(s)?"},
    {u"NoDataCells", &strRoute::NoDataCells, u"No data cells in selection!"},
    {u"AddItemQuestion", &strRoute::AddItemQuestion, u"Add selected item(s) to route '%s'?"},
    {u"AddSelectionQuestion", &strRoute::AddSelectionQuestion, u"Add '%s' to route '%s'?"},
    {u"DataCellsAlreadyInRoute", &strRoute::DataCellsAlreadyInRoute, u"All data cells(%d) are allready in route."},
};

} // namespace

strRoute g_strRoute;

strRoute::strRoute() : CStrSection(QStringLiteral("Route")) { AddTexts(this, kTexts); }

strRoute::~strRoute() = default;
