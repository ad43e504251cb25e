#pragma once

#include "analyser/ZR8InstrumentTreeProject.h"
#include "settings/StrManager.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <utility>
#include <vector>

class CDataCell;
class CBranch;
class I_InfoWnd;

// A route of the analyser: built here from plant-tree cells, or read from its
// folder below "ZR8route"; sent to the disc and stored back after measuring.
// User-interface thread.
class CZR8InstrumentRoute : public CZR8InstrumentTreeProject<CInstrumentRoute>
{
public:
    // readFolder: the project lives on the disc and its folder is read now.
    CZR8InstrumentRoute(CZR8ProInstrument* instrument, const QString& name, bool readFolder);
    ~CZR8InstrumentRoute() override;

    int GetType() const override { return 0; }
    bool GetProjectFolder(QString& path) override;
    bool GetKindFolder(QString& path) override;

    // Measured values and records of the route into the plant database
    // (ZR8RouteStore.cpp); the warnings in GetStoreMessages.
    bool StoreToDatabase(I_InfoWnd* progress, double startPercent, double endPercent);
    // Pre-order list of item's subtree: every node that is not a measurement
    // (level 3), measurements only with withMeasurements.
    static void CollectItems(CZR8RouteItem* item, std::vector<CZR8RouteItem*>& items, bool withMeasurements);
    // The notices files of the route folder into tree notes of the branches;
    // true when a file was read into a branch.
    bool StoreNotices();
    bool StoreToTree(I_InfoWnd* progress, double startPercent, double endPercent) override;
    bool GetProblems(QStringList& texts) const override;
    bool GetBuildMessages(QStringList& texts) const override;
    void ClearProblems() override;
    void ClearBuildMessages() override;
    bool CreateInstrumentItem(CDataCell* cell, int* position) override;

    // Adds the cell's measurement (with root, machine and place on the way); true
    // and the new node when added. Refusals leave a build message.
    bool AddCellToRoute(CDataCell* cell, CZR8RouteItem*& node);
    // Takes the node and its subtree off the route and its maps; true.
    bool RemoveRouteItem(CZR8RouteItem* node);
    // Deletes the item tree and empties the maps.
    void ClearItemTree() override;
    // Reads the script, then continues numbering and maps from the read tree.
    bool ReadScript() override;
    // Maps and numbering from the current item tree (after it was read).
    void ContinueFromTree();

    // Formats into at most 512 characters (FormatAnalyserMessage).
    void AddBuildMessage(const QString& format, const QList<PrintfArg>& args = {});
    void AddStoreMessage(const QString& text);
    const QStringList& GetStoreMessages() const { return m_storeMessages; }
    const QStringList& BuildMessages() const { return m_buildMessages; }

    // The window that shows the route's nodes as they are made (may be null).
    class INodeView
    {
    public:
        virtual ~INodeView() = default;
        virtual void ShowNode(CZR8RouteItem* node) = 0;
    };
    void SetNodeView(INodeView* view) { m_view = view; }

    // Node of a plant branch (by database id), of a cell, of a point group.
    std::map<int, CZR8RouteItem*> BranchNodes;
    std::map<int, CZR8RouteItem*> CellNodes;
    // Keyed by the machine's database id and the group's index.
    std::map<std::pair<int, int>, CZR8RouteItem*> GroupNodes;

private:
    void Show(CZR8RouteItem* node);
    void ForgetNode(CZR8RouteItem* node);

    QStringList m_storeMessages;
    QStringList m_buildMessages;
    INodeView* m_view = nullptr; // not owned
};
