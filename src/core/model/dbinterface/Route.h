#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class I_Db;
class CBranch;
class CDataCell;
struct RouteRow;

// A stored route: a named list of data cells measured in that order. The
// database object keeps its routes in I_Db::Routes, each knowing its position
// there. The route keeps the ids of its cells, so a cell deleted from the tree
// leaves no dangling pointer behind; GetCells resolves them in the plant tree.
class CRoute
{
public:
    // What one row can hold: 131,072 bytes of 32-bit ids.
    static constexpr int kMaxCells = 32768;

    // A row whose ID is -1 gives a route not yet stored. Only the first CellCount
    // ids of the row are taken (none for a count below 1, at most the list's size).
    CRoute(I_Db* db, const RouteRow& row);
    virtual ~CRoute();
    CRoute(const CRoute&) = delete;
    CRoute& operator=(const CRoute&) = delete;

    // A new route (ID -1, no cells, a new GUID) not yet in db's list; the caller
    // owns it until I_Db::SaveRoute takes it.
    static CRoute* CreateNew(const QString& name, I_Db* db);

    // Writes ID, Name, Guid, CellCount and the cell ids in route order. False
    // (row unchanged) only when the count does not fit an int32.
    virtual bool SaveToRow(RouteRow& row) const;
    virtual QString GetName() const { return Name; }
    I_Db* GetDb() const { return m_db; }

    // While the database has a plant tree: drops the ids that no cell of the
    // tree has and, when any went, stores the route at once. True when the
    // route is as stored afterwards. Without a tree nothing is dropped, so a
    // route is never emptied only because the tree is not there.
    bool DropMissingCells();

    // The route's cells in route order; ids without a cell are left out.
    std::vector<CDataCell*> GetCells() const;
    // False for null, a cell already in the route, or a full route; problem (may
    // be null) then gets the text of a full route.
    bool AddCell(CDataCell* cell, QString* problem = nullptr);
    // Removes the first occurrence; false when the cell is not in the route.
    bool RemoveCell(const CDataCell* cell);
    bool ContainsCell(const CDataCell* cell) const;
    // Some cell's nearest measuring point (branch type 3 to 5, from its parent
    // up) is branch.
    bool HasCellUnder(const CBranch* branch) const;
    bool IsFull() const { return CellIds.size() >= size_t(kMaxCells); }
    // The message of a route that cannot take another cell.
    static QString FullRouteText();

    int32_t GetId() const { return ID; }
    int GetIndex() const { return ListIndex; }
    const QString& GetGuid() const { return Guid; }
    void SetName(const QString& name) { Name = name; }

    int32_t ID = -1;       // row id; -1 while never stored
    int ListIndex = -1;    // position in the database's route list
    QString Name;
    QString Guid;
    std::vector<int32_t> CellIds; // ids of the route's data cells in route order

private:
    I_Db* m_db; // not owned
};
