#pragma once

#include <QString>
#include <QStringList>

#include "settings/StrManager.h"

#include <memory>
#include <vector>

class QObject;
class I_InfoWnd;
class CBranch;
class CRoute;
class I_DB_TreeItem;
class CDataCell;
class CInstrument;
class CInstrumentRoute;

// A project of an instrument window: a route, an analyser project, a run-up or a
// balancing result. Owned by its instrument's project list. User-interface thread.
class CInstrumentProject
{
public:
    CInstrumentProject(CInstrument* instrument, const QString& name);
    CInstrumentProject(const CInstrumentProject&) = delete;
    CInstrumentProject& operator=(const CInstrumentProject&) = delete;

    // Deletes the content window.
    virtual ~CInstrumentProject();
    virtual QString GetName() const;
    // Text of the project list's date column; empty here.
    virtual QString GetDateText() const;
    // 0 route, 1 analyser project, 2 run-up, 3 balancer.
    virtual int GetType() const;
    virtual int GetStatus() const;
    virtual void SetStatus(int status);
    // Creates the content window as a child of parent unless it exists; true when
    // it exists afterwards. None here.
    virtual bool CreateContentWindow(QObject* parent);
    virtual bool HasData();
    // The content window's store of all its items under branch of the plant
    // tree (a window offering CStoreableContent); 0 without one.
    virtual int StoreIntoTree(QObject* plantTree, CBranch* branch);

    CInstrument* GetInstrument() const { return m_instrument; }
    QObject* GetContentWindow() const { return m_content.get(); }
    // Takes over the window (deleted with the project or the next one).
    void SetContentWindow(QObject* window);

private:
    QString m_name;
    CInstrument* m_instrument = nullptr; // not owned
    std::unique_ptr<QObject> m_content;
    int m_status = 0;
};

// Route project: what the user wants measured, built from plant-tree data cells.
class CInstrumentRoute : public CInstrumentProject
{
public:
    CInstrumentRoute(CInstrument* instrument, const QString& name);

    // Measured values of the route into the data cells; progress may be null.
    virtual bool StoreToTree(I_InfoWnd* progress, double startPercent, double endPercent);
    virtual void OnItemsAdded();
    // The data cells under the items (each once, in tree order); status 1 when
    // there were any.
    virtual void AddTreeItems(const std::vector<I_DB_TreeItem*>& items);
    // The cells of a stored route in route order; status 1 also for a route
    // without cells.
    virtual void AddStoredRoute(const CRoute& route);
    virtual bool GetProblems(QStringList& texts) const;
    virtual bool GetBuildMessages(QStringList& texts) const;
    virtual void ClearProblems();
    virtual void ClearBuildMessages();
    virtual bool CheckBeforeSend();
    // The instrument's item for one cell, or null when the cell does not fit.
    virtual bool CreateInstrumentItem(CDataCell* cell, int* position);
    // Skips cells not taken into routes and, unless ExpireMode is 1, cells
    // whose measurement is not due; then CreateInstrumentItem.
    virtual bool AddTreeItem(CDataCell* cell, int* position);

    // 1 all cells, anything else only those due.
    int ExpireMode = 1;
    // 0 not used, 1 none, 2 last measured value, 3 reference value.
    int ReferenceMode = 2;
};

// Base of every instrument model, one per instrument window. The base answers
// false, 0 or none. User-interface thread.
class CInstrument
{
public:
    CInstrument() = default;
    CInstrument(const CInstrument&) = delete;
    CInstrument& operator=(const CInstrument&) = delete;

    // A new empty route of the model; the caller takes it over.
    virtual CInstrumentRoute* NewRoute(const QString& name);
    virtual ~CInstrument();
    virtual bool IsConnected();
    virtual bool Connect();
    virtual bool HasDisconnectCommand() const;
    virtual bool Disconnect();
    // Locates the instrument or its data (a chosen folder or file).
    virtual bool Find();
    virtual bool IsReady() const;
    virtual QString GetName() const;
    virtual int GetInstrumentType() const;
    virtual bool HasDeleteCommand() const;
    virtual void RemoveProject(CInstrumentProject* project);
    virtual bool Receive();
    virtual bool ReceiveAfterConnect() const;
    virtual bool IsSingleRoute() const;
    virtual bool HasFindCommand() const;
    virtual bool ImportPackage();
    virtual bool ExportPackage(const std::vector<CInstrumentProject*>& projects);
    virtual bool RouteExists(CInstrumentProject* project);
    // A route project of exactly this name (case-sensitive) is in the list.
    virtual bool FindProject(const QString& name);
    virtual bool UsesReferenceValues() const;
    virtual bool SendRoute(CInstrumentRoute* route);
    // In display order; null when the model keeps none.
    virtual std::vector<CInstrumentProject*>* GetProjects();

    // NewRoute with the two route parameters set.
    CInstrumentRoute* CreateRoute(const QString& name, int expireMode, int referenceMode);

    // What went wrong in the last operation: printf-style, cut to 511 characters.
    void AddMessage(const QString& format, const QList<PrintfArg>& values = {});
    // Every message followed by ";"; empty when there are none.
    QString JoinMessages() const;
    // The caller empties the list before each send.
    void ClearMessages() { m_messages.clear(); }

private:
    QStringList m_messages;
};

// The store operation a content window offers to the plant tree's drops:
// returns what was stored (0 nothing). all: every item, not only the selected.
class CStoreableContent
{
public:
    virtual ~CStoreableContent() = default;
    virtual int StoreIntoTree(QObject* plantTree, CBranch* branch, bool all) = 0;
};

// A 32-byte record of the collector's memory: byte 31 is the sum of bytes 0 to
// 30 modulo 256.
bool CheckRecordSum(const unsigned char* record);
