#pragma once

#include "db_admin/OldDbFormat.h"
#include "model/dbinterface/BearingRec.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

class CBranch;
class CDataCell;
class CDbTransaction;
class CPVX_DB;
class CPVX_MDB_SRV;
class I_Db;
class I_DB_TreeItem;
struct TreeSensorSet;

// The body of an import: runs once on the worker of the progress window of
// reader, reads the old database through reader and writes target only through
// I_Db and the plant model. Problems of single items go to the conversion log.
void ConvertOldDatabase(CPVX_DB* reader, I_Db* target);

// The state of one conversion and its stages; used by ConvertOldDatabase.
class COldDbConverter
{
public:
    COldDbConverter(CPVX_DB& reader, I_Db& target);
    ~COldDbConverter();
    COldDbConverter(const COldDbConverter&) = delete;
    COldDbConverter& operator=(const COldDbConverter&) = delete;

    void Run();

    // Stages, each over one row.
    void ConvertTreeRow(olddb::TreeRow& row);
    void MergeBearings();
    bool SaveTree(I_DB_TreeItem* item);
    void ConvertTreeRowStage2(olddb::TreeRow& row);
    void ConvertCellRow(olddb::CellRow& row);
    void ConvertCellData(olddb::CellRow& row);

private:
    // The stage text with "%d/%d" filled and the bar at index x 100 / count.
    void ShowStage(const QString& format, int index, int count);
    void CommitAndBegin();
    void FailEnd(const QString& text);
    olddb::TreeRow* FindTreeRow(int id);
    // Drops the row: out of the map, its branch deleted with all under it;
    // rows placed under it lose their branches too.
    void DropTreeRow(olddb::TreeRow& row);
    void ForgetBranchesUnder(I_DB_TreeItem* item);

    // Part of the tree stage and of the cell stage: the measuring point's
    // sensor from the row or its nearest ancestor row with a sensor of its own.
    void ConvertSensor(CBranch* branch, const olddb::TreeRow& row);
    void LoadSensors(CBranch* branch, TreeSensorSet& set);
    void ConvertPicture(CBranch* branch, const olddb::TreeRow& row);

    // Cell stage parts.
    CDataCell* MakeK6001Cell(olddb::CellRow& row, CBranch* branch);
    CDataCell* MakeK6100Cell(olddb::CellRow& row, CBranch* branch);
    CDataCell* MakeK6200Cell(olddb::CellRow& row, CBranch* branch);
    CDataCell* MakeOtherCell(olddb::CellRow& row, CBranch* branch);
    // Kind of a cell with whole records (DT 4): KRYL, Orbit or Time by the
    // first stored record.
    int DynamicKindOfRow(const olddb::CellRow& row);
    CBranch* ChannelBranch(olddb::CellRow& row, olddb::TreeRow& treeRow, CBranch* branch);
    int SubTypeOfPreset(int preset);
    void ConvertBands(olddb::CellRow& row);
    void ConvertStaticLimits(olddb::CellRow& row);

    // Data stage parts.
    void ConvertStaticValues(olddb::CellRow& row, bool centreLine);
    void ConvertApsValues(olddb::CellRow& row);
    void ConvertRecords(olddb::CellRow& row);
    // The old static values of the row (32 bytes each).
    bool ReadOldStaticBytes(const olddb::CellRow& row, std::vector<unsigned char>& bytes);

    CPVX_DB& m_reader;
    I_Db& m_target;
    std::unique_ptr<CPVX_MDB_SRV> m_service;
    std::unique_ptr<CDbTransaction> m_transaction;
    std::vector<olddb::TreeRow> m_treeRows;
    std::vector<olddb::CellRow> m_cellRows;
    std::map<int, std::size_t> m_treeMap;      // old tree id (shifted) -> row index
    std::map<int, int> m_pictures;             // old picture id -> image id
    std::map<QString, BearingRec> m_bearings;  // by name
    std::vector<unsigned char> m_recordData;   // one record's data, reused
    std::vector<unsigned char> m_items;        // one record's new items, reused
    bool m_limitsPossible = false;             // three severities or more
};
