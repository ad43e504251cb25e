/*
 * Supplies default behaviour for instruments and their projects, which models override piece by
 * piece. A route is filled from tree items or from a stored route; both paths send every cell
 * through AddTreeItem, which filters it and hands it to CreateInstrumentItem, then call
 * OnItemsAdded and set the status to 1. The instrument side creates routes through NewRoute and
 * collects error messages until the caller clears them. A separate check validates record
 * checksums.
 */
#include "instruments/Instrument.h"

#include "model/DataCell.h"
#include "model/TreeItem.h"
#include "model/dbinterface/Route.h"

#include <QObject>

CInstrumentProject::CInstrumentProject(CInstrument* instrument, const QString& name)
    : m_name(name), m_instrument(instrument)
{
}

CInstrumentProject::~CInstrumentProject() = default;

QString CInstrumentProject::GetName() const { return m_name; }
QString CInstrumentProject::GetDateText() const { return {}; }
int CInstrumentProject::GetType() const { return 0; }
int CInstrumentProject::GetStatus() const { return m_status; }
void CInstrumentProject::SetStatus(int status) { m_status = status; }
bool CInstrumentProject::CreateContentWindow(QObject*) { return m_content != nullptr; }
bool CInstrumentProject::HasData() { return false; }
// The previous window is deleted here, so pointers obtained earlier from GetContentWindow are
// invalid afterwards.
void CInstrumentProject::SetContentWindow(QObject* window) { m_content.reset(window); }

int CInstrumentProject::StoreIntoTree(QObject* plantTree, CBranch* branch)
{
    // The window is held as a plain QObject, so this cast asks whether it also implements
    // CStoreableContent. A null window fails the cast too and gives 0.
    auto* store = dynamic_cast<CStoreableContent*>(m_content.get());
    return store ? store->StoreIntoTree(plantTree, branch, true) : 0;
}

CInstrumentRoute::CInstrumentRoute(CInstrument* instrument, const QString& name)
    : CInstrumentProject(instrument, name)
{
}

bool CInstrumentRoute::StoreToTree(I_InfoWnd*, double, double) { return false; }
void CInstrumentRoute::OnItemsAdded() {}

void CInstrumentRoute::AddTreeItems(const std::vector<I_DB_TreeItem*>& items)
{
    // Cells are gathered before anything is changed, so a selection without cells leaves the
    // status alone and does not trigger OnItemsAdded.
    std::vector<CDataCell*> cells;
    for (I_DB_TreeItem* item : items)
        if (item)
            item->CollectCells(cells);
    if (cells.empty())
        return;
    // One counter serves the whole batch, and a model's CreateInstrumentItem can advance it
    // through the pointer. It restarts at 0 with each call.
    int position = 0;
    for (CDataCell* cell : cells)
        AddTreeItem(cell, &position);
    OnItemsAdded();
    // The status depends on cells having been found, not on AddTreeItem accepting them: its
    // results are not looked at.
    SetStatus(1);
}

void CInstrumentRoute::AddStoredRoute(const CRoute& route)
{
    int position = 0;
    for (CDataCell* cell : route.GetCells())
        AddTreeItem(cell, &position);
    OnItemsAdded();
    SetStatus(1);
}

bool CInstrumentRoute::GetProblems(QStringList&) const { return false; }
bool CInstrumentRoute::GetBuildMessages(QStringList&) const { return false; }
void CInstrumentRoute::ClearProblems() {}
void CInstrumentRoute::ClearBuildMessages() {}
bool CInstrumentRoute::CheckBeforeSend() { return true; }
bool CInstrumentRoute::CreateInstrumentItem(CDataCell*, int*) { return false; }

bool CInstrumentRoute::AddTreeItem(CDataCell* cell, int* position)
{
    // 2: the cell is kept out of routes.
    if (!cell || cell->ToRoute == 2)
        return false;
    // With ExpireMode 1 the due test is not even asked. The exclusion above comes first and holds
    // in either mode.
    if (ExpireMode != 1 && !cell->IsRouteMeasurementDue())
        return false;
    return CreateInstrumentItem(cell, position);
}

CInstrumentRoute* CInstrument::NewRoute(const QString&) { return nullptr; }
CInstrument::~CInstrument() = default;
bool CInstrument::IsConnected() { return false; }
bool CInstrument::Connect() { return false; }
bool CInstrument::HasDisconnectCommand() const { return false; }
bool CInstrument::Disconnect() { return false; }
bool CInstrument::Find() { return false; }
bool CInstrument::IsReady() const { return false; }
QString CInstrument::GetName() const { return {}; }
int CInstrument::GetInstrumentType() const { return 0; }
bool CInstrument::HasDeleteCommand() const { return false; }
void CInstrument::RemoveProject(CInstrumentProject*) {}
bool CInstrument::Receive() { return false; }
bool CInstrument::ReceiveAfterConnect() const { return true; }
bool CInstrument::IsSingleRoute() const { return false; }
bool CInstrument::HasFindCommand() const { return false; }
bool CInstrument::ImportPackage() { return false; }
bool CInstrument::ExportPackage(const std::vector<CInstrumentProject*>&) { return false; }
bool CInstrument::RouteExists(CInstrumentProject*) { return false; }
bool CInstrument::FindProject(const QString&) { return false; }
bool CInstrument::UsesReferenceValues() const { return false; }
bool CInstrument::SendRoute(CInstrumentRoute*) { return false; }
std::vector<CInstrumentProject*>* CInstrument::GetProjects() { return nullptr; }

CInstrumentRoute* CInstrument::CreateRoute(const QString& name, int expireMode, int referenceMode)
{
    // The modes are set after construction, so a route's constructor still sees the defaults 1 and
    // 2. A model without routes returns null, which is passed on.
    CInstrumentRoute* route = NewRoute(name);
    if (route) {
        route->ExpireMode = expireMode;
        route->ReferenceMode = referenceMode;
    }
    return route;
}

void CInstrument::AddMessage(const QString& format, const QList<PrintfArg>& values)
{
    // The cut applies to the expanded text, so long inserted values count towards the limit.
    m_messages.append(FormatPrintf(format, values).left(511));
}

QString CInstrument::JoinMessages() const
{
    QString joined;
    for (const QString& message : m_messages)
        joined += message + QLatin1Char(';');
    return joined;
}

bool CheckRecordSum(const unsigned char* record)
{
    unsigned sum = 0;
    for (int i = 0; i < 31; ++i)
        sum += record[i];
    // Only the low byte of the sum counts: 31 bytes of 0x10 add up to 0x1F0, so byte 31 must be
    // 0xF0. The caller must supply 32 readable bytes.
    return (sum & 0xFFu) == record[31];
}
