#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CDataCell;
class I_Db;
class I_DB_TreeItem;
class OnlineStruct;

// The assigned cells of every unit, by the units' GUIDs, from one walk of the
// tree: each point's cells go to its unit, a point inside a point of the same
// unit adds none (a unit with no points has no entry).
void CollectAssignedCellsOfUnits(I_DB_TreeItem* root, std::map<QString, std::vector<CDataCell*>>& cells);

// An online monitoring unit of a database: its parameters (the "OnlineStruct"
// text of its Tbl_OnlineUnits row) and its connection state. The base class
// cannot talk to a unit: its unit operations report false. The online library
// derives the unit that does and registers its maker (SetOnlineUnitMaker).
class IOnlineUnit
{
public:
    // Connection state.
    static constexpr int kStateUndefined = 0;
    static constexpr int kStateConnected = 1;
    static constexpr int kStateDisconnected = 2;

    IOnlineUnit(I_Db* db, const QString& params);
    virtual ~IOnlineUnit();
    IOnlineUnit(const IOnlineUnit&) = delete;
    IOnlineUnit& operator=(const IOnlineUnit&) = delete;

    // The parameters in their text form; empty without parameters.
    virtual QString GetParamsText() const;
    virtual QString GetGuid() const;
    virtual void SetGuid(const QString& guid);
    virtual QString GetName() const;
    virtual void SetName(const QString& name);
    // "Enable"; 0 without parameters.
    virtual int IsEnabled() const;
    virtual void SetEnabled(int enable);
    virtual int GetType() const { return 0; }
    virtual QString GetTypeName() const { return QString(); }
    // "NetId", or the name when it is empty: the host both channels connect to.
    virtual QString GetNetAddress() const;
    virtual void SetNetId(const QString& netId);
    virtual QString GetComment() const;
    virtual void SetComment(const QString& comment);
    virtual QString GetTypeParams() const;
    virtual void SetTypeParams(const QString& typeParams);
    virtual void SetDb(I_Db* db) { m_db = db; }
    I_Db* GetDb() const { return m_db; }
    // The data cells under every measuring point assigned to this unit, in tree
    // order; false without database or tree.
    virtual bool GetAssignedCells(std::vector<CDataCell*>& cells);
    virtual bool Connect() { return false; }
    virtual bool IsConnected() const { return false; }
    virtual bool SendSetup() { return false; }
    virtual bool SaveQueuedData() { return false; }
    // year, month, day of week, day, hour, minute, second, milliseconds.
    virtual bool SetClock(const std::array<uint16_t, 8>& systemTime) { return false; }
    virtual bool ResetRegulators() { return false; }
    virtual QString GetMeasListText() { return QString(); }
    virtual bool Ping() { return false; }
    int GetState() const { return m_state; }
    int RefreshState();
    virtual bool CheckConfigVersion(int& verdict) { return false; }
    virtual bool Restart() { return false; }
    virtual bool Shutdown() { return false; }

    const OnlineStruct* Params() const { return m_params.get(); }

    int32_t Id = -1; // row id in Tbl_OnlineUnits; -1 or 0 while not stored

protected:
    std::unique_ptr<OnlineStruct> m_params;
    int32_t m_state = kStateUndefined;

private:
    I_Db* m_db; // not owned
};

// Makes the unit of a parameter text whose "Type" is 1; registered by the online
// library. Without a maker such a text gives a base unit, which cannot talk.
using OnlineUnitMaker = IOnlineUnit* (*)(const QString& params, I_Db* db);
void SetOnlineUnitMaker(OnlineUnitMaker maker);

// Null for an empty text, no database, a malformed text or a "Type" other than 1.
IOnlineUnit* CreateOnlineUnit(const QString& params, I_Db* db);

struct OnlineUnitEntry
{
    int32_t Id = -1;                   // row id; -1 or 0 while not stored
    std::unique_ptr<IOnlineUnit> Unit; // owned
    int32_t Deleted = 0;               // 1: left out of GetUnits until the list is saved or reloaded
};

// The online units of one database, made from Tbl_OnlineUnits. Owned by the
// database object, which empties it (DeleteAll) before freeing it. GUIDs and
// names compare exactly; the searches include entries marked deleted.
class OnlineUnitList
{
public:
    explicit OnlineUnitList(I_Db* db);
    ~OnlineUnitList();
    OnlineUnitList(const OnlineUnitList&) = delete;
    OnlineUnitList& operator=(const OnlineUnitList&) = delete;

    // Empties the list and makes one unit per stored row, in row order. False
    // when the rows cannot be read or a row gives no unit; the other rows are
    // still loaded.
    bool Load();
    // Removes the entries marked deleted (their rows too), then writes every other
    // entry's row (a new row for an id of 0 or less). False when a row could not
    // be deleted or written, or an entry has no unit.
    bool Save();
    // The units of the entries not marked deleted, in list order (not owned).
    void GetUnits(std::vector<IOnlineUnit*>& units) const;
    void GetUnitsOfType1(std::vector<IOnlineUnit*>& units) const;
    bool CopyUnits(std::vector<IOnlineUnit*>* units) const;
    // Updates the unit with that GUID (its type stays) or appends a new one with a
    // new GUID, handed back in guid.
    bool AddOrUpdate(QString& guid, const QString& name, int type, const QString& netId, int enable,
                     const QString& comment, const QString& typeParams);
    bool MarkDeleted(const QString& guid);
    IOnlineUnit* FindByGuid(const QString& guid) const;
    // False (name untouched) when no unit has that GUID.
    bool GetNameByGuid(const QString& guid, QString& name) const;
    bool GetGuidByName(const QString& name, QString& guid) const;
    int CountActive() const;
    void DeleteAll();
    I_Db* GetDb() const { return m_db; }

    std::vector<OnlineUnitEntry> Entries;

private:
    I_Db* m_db; // not owned
};
