#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class I_Db;

// One online monitoring unit of a database as the database layer knows it: the
// parameter text of its Tbl_OnlineUnits row and the identity read from that text
// (the "GUID" and "Name" elements of its "OnlineStruct" record). The online
// subsystem derives the units that talk to the hardware from this class.
class IOnlineUnit
{
public:
    IOnlineUnit(I_Db* db, const QString& params);
    virtual ~IOnlineUnit();
    IOnlineUnit(const IOnlineUnit&) = delete;
    IOnlineUnit& operator=(const IOnlineUnit&) = delete;

    virtual QString GetParamsText() const;
    virtual QString GetGuid() const;
    virtual QString GetName() const;
    I_Db* GetDb() const { return m_db; }

    int32_t Id = -1; // row id in Tbl_OnlineUnits; -1 or 0 while not stored

private:
    I_Db* m_db; // not owned
    QString m_params;
    QString m_guid;
    QString m_name;
};

// Null for an empty text, no database or a text whose unit record is malformed.
IOnlineUnit* CreateOnlineUnit(const QString& params, I_Db* db);

struct OnlineUnitEntry
{
    int32_t Id = -1;                   // row id; -1 or 0 while not stored
    std::unique_ptr<IOnlineUnit> Unit; // owned
    int32_t Deleted = 0;               // 1: left out of GetUnits until the list is saved or reloaded
};

// The online units of one database, made from Tbl_OnlineUnits. Owned by the
// database object, which empties it (DeleteAll) before freeing it.
class OnlineUnitList
{
public:
    explicit OnlineUnitList(I_Db* db);
    ~OnlineUnitList();
    OnlineUnitList(const OnlineUnitList&) = delete;
    OnlineUnitList& operator=(const OnlineUnitList&) = delete;

    // Empties the list and makes one unit per stored row, in row order. False
    // when the rows cannot be read or a unit cannot be made from its text; the
    // units made before that stay in the list.
    bool Load();
    // The units of the entries not marked deleted, in list order (not owned).
    void GetUnits(std::vector<IOnlineUnit*>& units) const;
    // False (name untouched) when no unit has that GUID; compared exactly.
    bool GetNameByGuid(const QString& guid, QString& name) const;
    void DeleteAll();
    I_Db* GetDb() const { return m_db; }

    std::vector<OnlineUnitEntry> Entries;

private:
    I_Db* m_db; // not owned
};
