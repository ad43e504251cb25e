#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class I_Db;
struct RouteRow;

// A stored route: a named list of data cells measured in that order. The
// database object keeps its routes in I_Db::Routes, each knowing its position
// there; the route subsystem derives its route objects from this class.
class CRoute
{
public:
    // A row whose ID is -1 gives a route not yet stored. Only the first CellCount
    // ids of the row are taken (none for a count below 1, at most the list's size).
    CRoute(I_Db* db, const RouteRow& row);
    virtual ~CRoute();
    CRoute(const CRoute&) = delete;
    CRoute& operator=(const CRoute&) = delete;

    // Writes ID, Name, Guid, CellCount and the cell ids in route order. False
    // (row unchanged) only when the count does not fit an int32.
    virtual bool SaveToRow(RouteRow& row) const;
    virtual QString GetName() const { return Name; }
    I_Db* GetDb() const { return m_db; }

    int32_t ID = -1;       // row id; -1 while never stored
    int ListIndex = -1;    // position in the database's route list
    QString Name;
    QString Guid;
    std::vector<int32_t> CellIds; // ids of the route's data cells in route order

private:
    I_Db* m_db; // not owned
};
