/*
 * Fills the "RouteName" language section from a constant table of keys, members and English
 * defaults. RouteFullFmt takes one integer, the cell limit: with 32768 it reads "A route holds at
 * most 32768 cells".
 */
#include "model/dbinterface/StrRouteName.h"

namespace {

constexpr StrTextRow<strRouteName> kTexts[] = {
    {u"NewRouteCreation", &strRouteName::NewRouteCreation, u"New route creation"},
    {u"NewRouteName", &strRouteName::NewRouteName, u"New route name"},
    {u"RouteName", &strRouteName::RouteName, u"Route Name"},
    {u"RenameRoute", &strRouteName::RenameRoute, u"Rename Route"},
    {u"RouteFullFmt", &strRouteName::RouteFullFmt, u"A route holds at most %d cells"},
};

} // namespace

strRouteName g_strRouteName;

strRouteName::strRouteName() : CStrSection(QStringLiteral("RouteName")) { AddTexts(this, kTexts); }

strRouteName::~strRouteName() = default;
