/*
 * Binds the text keys of the instrument windows to the string members of one global section
 * object. The table pairs key, member and English text, and the constructor registers all rows in
 * one call, so a new text needs both a member in the class and a row here.
 */
#include "instruments/StrInstr.h"

namespace {

// Keys and texts may differ: OffRoute reads "Analyzer" and BDLImport reads "Import", so a key
// cannot be derived from what the user sees. The two Fmt texts each carry one %s for a name, which
// any replacement text has to keep.
constexpr StrTextRow<strInstr> kTexts[] = {
    {u"Name", &strInstr::Name, u"Name"},
    {u"Type", &strInstr::Type, u"Type"},
    {u"Status", &strInstr::Status, u"Status"},
    {u"Date", &strInstr::Date, u"Date"},
    {u"Route", &strInstr::Route, u"Route"},
    {u"OffRoute", &strInstr::OffRoute, u"Analyzer"},
    {u"Balancer", &strInstr::Balancer, u"Balancer"},
    {u"Runup", &strInstr::Runup, u"Runup"},
    {u"EnterRouteName", &strInstr::EnterRouteName, u"Enter Route Name"},
    {u"FailedToConnectFmt", &strInstr::FailedToConnectFmt, u"Can't connect %s"},
    {u"SelectRoutesToStore", &strInstr::SelectRoutesToStore, u"Select routes to store!"},
    {u"InstrumentMemoryDeleteWarning", &strInstr::InstrumentMemoryDeleteWarning, u"Instrument memory will be erased! Continue?"},
    {u"DeleteConfirm", &strInstr::DeleteConfirm, u"Do you really want to delete item(s)?"},
    {u"RouteStored", &strInstr::RouteStored, u"Route was stored to tree"},
    {u"RoutesStored", &strInstr::RoutesStored, u"Following routes were stored to tree"},
    {u"RouteSent", &strInstr::RouteSent, u"The route was sent to instrument"},
    {u"RoutesSent", &strInstr::RoutesSent, u"Following routes were sent to instrument"},
    {u"RoutesStoreFailed", &strInstr::RoutesStoreFailed, u"Can't store following routes"},
    {u"RouteStoreFailed", &strInstr::RouteStoreFailed, u"Route can't be stored!"},
    {u"RoutesExist", &strInstr::RoutesExist, u"Following routes already exists"},
    {u"RouteNameExists", &strInstr::RouteNameExists, u"Route with this name already exists!"},
    {u"RouteOverwriteFmt", &strInstr::RouteOverwriteFmt, u"Overwrite route '%s'?"},
    {u"SendingRoute", &strInstr::SendingRoute, u"Sending route:"},
    {u"ErrorSingleRouteOnly", &strInstr::ErrorSingleRouteOnly, u"Selected can be only one route!"},
    {u"Connect", &strInstr::Connect, u"Connect"},
    {u"Disconnect", &strInstr::Disconnect, u"Disconnect"},
    {u"Find", &strInstr::Find, u"Find"},
    {u"Receive", &strInstr::Receive, u"Receive"},
    {u"Send", &strInstr::Send, u"Send"},
    {u"Store", &strInstr::Store, u"Store"},
    {u"Delete", &strInstr::Delete, u"Delete"},
    {u"BDLImport", &strInstr::BDLImport, u"Import"},
    {u"BDLExport", &strInstr::BDLExport, u"Export"},
};

} // namespace

// Constructed during static initialisation. The order relative to globals in other source files is
// not fixed, so their constructors must not read these texts.
strInstr g_strInstr;

// The base and the QString members exist before the body runs, so the member pointers in the table
// already refer to live strings. The table is constexpr and therefore ready before any constructor
// runs.
strInstr::strInstr() : CStrSection(QStringLiteral("Instr")) { AddTexts(this, kTexts); }

strInstr::~strInstr() = default;
