/*
 * Implements the route project: folder lookup through the instrument, two separate message lists,
 * and the clearing of the item tree with its node collections. Store requests pass through
 * StoreToTree to StoreToDatabase. Messages pile up in their list until the matching clear call, so
 * a caller that wants only the messages of one run has to clear before it.
 */
#include "instruments/analyser/ZR8InstrumentRoute.h"

#include "instruments/analyser/ZR8ProInstrument.h"
#include "instruments/analyser/ZR8RouteItem.h"

CZR8InstrumentRoute::CZR8InstrumentRoute(CZR8ProInstrument* instrument, const QString& name, bool readFolder)
    : CZR8InstrumentTreeProject<CInstrumentRoute>(instrument, name)
{
    if (readFolder)
        ReadFolder();
}

CZR8InstrumentRoute::~CZR8InstrumentRoute() = default;

bool CZR8InstrumentRoute::GetProjectFolder(QString& path)
{
    // Status 3 records the failure on the project, as in the off-route and run-up kinds.
    if (GetZR8Instrument()->GetRouteProjectFolder(this, path))
        return true;
    SetStatus(3);
    return false;
}

bool CZR8InstrumentRoute::GetKindFolder(QString& path)
{
    if (GetZR8Instrument()->GetRouteFolder(path))
        return true;
    SetStatus(3);
    return false;
}

bool CZR8InstrumentRoute::StoreToTree(I_InfoWnd* progress, double startPercent, double endPercent)
{
    return StoreToDatabase(progress, startPercent, endPercent);
}

bool CZR8InstrumentRoute::GetProblems(QStringList& texts) const
{
    // The caller's list is replaced, not extended, and the result is true even when there are no
    // messages.
    texts = m_storeMessages;
    return true;
}

bool CZR8InstrumentRoute::GetBuildMessages(QStringList& texts) const
{
    texts = m_buildMessages;
    return true;
}

void CZR8InstrumentRoute::ClearProblems() { m_storeMessages.clear(); }
void CZR8InstrumentRoute::ClearBuildMessages() { m_buildMessages.clear(); }

bool CZR8InstrumentRoute::CreateInstrumentItem(CDataCell* cell, int*)
{
    // The node is needed only as an output argument; the caller of this method learns just the
    // verdict.
    CZR8RouteItem* node = nullptr;
    return AddCellToRoute(cell, node);
}

bool CZR8InstrumentRoute::AddCellToRoute(CDataCell*, CZR8RouteItem*& node)
{
    node = nullptr;
    return false;
}

bool CZR8InstrumentRoute::RemoveRouteItem(CZR8RouteItem*) { return true; }

void CZR8InstrumentRoute::ClearItemTree()
{
    // The base drops the root item first, then the three node collections are emptied, so no entry
    // outlasts the tree it was made for. A new collection of nodes has to be cleared here too.
    CZR8InstrumentTreeProject<CInstrumentRoute>::ClearItemTree();
    BranchNodes.clear();
    CellNodes.clear();
    GroupNodes.clear();
}

bool CZR8InstrumentRoute::ReadScript()
{
    return CZR8InstrumentTreeProject<CInstrumentRoute>::ReadScript();
}

void CZR8InstrumentRoute::AddBuildMessage(const QString& format, const QList<PrintfArg>& args)
{
    // The cut to 512 characters comes after formatting, so it limits the finished text, arguments
    // included.
    m_buildMessages.append(FormatPrintf(format, args).left(512));
}

void CZR8InstrumentRoute::AddStoreMessage(const QString& text) { m_storeMessages.append(text); }

void CZR8InstrumentRoute::Show(CZR8RouteItem* node)
{
    // A route can exist without a view; the request is then dropped.
    if (m_view)
        m_view->ShowNode(node);
}

void CZR8InstrumentRoute::ForgetNode(CZR8RouteItem*) {}
void CZR8InstrumentRoute::RebuildFromTree() {}
