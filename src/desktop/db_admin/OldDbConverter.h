#pragma once

#include "db_admin/OldDbFormat.h"
#include "common/TimeValue.h"
#include "model/dbinterface/BearingRec.h"
#include "model/dbinterface/StatValue.h"

#include <QByteArray>
#include <QString>

#include <array>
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
struct StatValue;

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

private:
    // The stage text with "%d/%d" filled and the bar at index x 100 / count.
    void ShowStage(const QString& format, int index, int count);
    void CommitAndBegin();
    // text: the fixed words; reason: the lines below them on screen (logged already).
    void FailEnd(const QString& text, const QString& reason = QString());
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
    // The keys of the data tables, each read once before the cell stage: the
    // records of every cell (ident and time, not their data), the first
    // record's header of each cell, the number of StaticTable parts of each
    // cell, and the band sets. False when a table cannot be read (the reason is
    // in the log).
    bool ReadDataKeys();
    CBranch* ChannelBranch(olddb::CellRow& row, olddb::TreeRow& treeRow, CBranch* branch);
    int SubTypeOfPreset(int preset);
    void ConvertBands(olddb::CellRow& row);
    void ConvertStaticLimits(olddb::CellRow& row);

    // Data stage: each data table is read once, its blobs converted as the
    // rows come (a cell's StaticTable parts and records that come before their
    // turn wait, nothing else is held). False once the conversion must stop.
    bool ConvertData();
    bool ConvertTreeBaseValues();
    bool ConvertStaticTableValues();
    bool ConvertDynamicData();
    // The static values of a cell from its old 32-byte values.
    void ConvertStaticBytes(olddb::CellRow& row, const std::vector<unsigned char>& bytes);
    void ConvertStaticValues(olddb::CellRow& row, const std::vector<unsigned char>& bytes, bool centreLine);
    struct RecordIn
    {
        int32_t ident = 0;
        DbTimestamp time;
        int32_t msec = 0;
        std::array<unsigned char, 130> header{};
        QByteArray data;
        int length = 0; // bytes of data, -1 when longer than a record may be
    };
    // One record of the cell in its turn; false when the cell's records end.
    bool ConvertRecord(olddb::CellRow& row, const RecordIn& record);
    // The cell whose rows are being read: what a stage converts goes to it.
    olddb::CellRow* CellOfIdent(int ident);

    // A store that failed: the conversion stops with text and the path.
    bool StoreFailed(const QString& what, const I_DB_TreeItem* item);
    // A read of the old file that failed: unless a stage said why already, the
    // conversion stops with text and the log lines since mark (the driver's words).
    bool ReadFailed(const QString& what, qsizetype mark);
    bool Stopped() const { return !m_stopText.isEmpty(); }
    // The log lines added since mark, one text.
    static QString LogSince(qsizetype mark);

    CPVX_DB& m_reader;
    I_Db& m_target;
    std::unique_ptr<CPVX_MDB_SRV> m_service;
    std::unique_ptr<CDbTransaction> m_transaction;
    std::vector<olddb::TreeRow> m_treeRows;
    std::vector<olddb::CellRow> m_cellRows;
    std::map<int, std::size_t> m_treeMap;      // old tree id (shifted) -> row index
    std::map<int, int> m_pictures;             // old picture id -> image id
    std::map<QString, BearingRec> m_bearings;  // by name
    std::map<int, std::size_t> m_cellMap;      // old cell id -> cell row index (first row of an id)
    struct RecordKey
    {
        int32_t ident = 0;
        double time = 0.0; // ms, for the order of a cell's records
        std::size_t order = 0; // place among the rows read
    };
    struct CellRecords
    {
        std::vector<RecordKey> keys;             // by time, then as read
        std::size_t next = 0;                    // the next to convert
        std::map<std::size_t, RecordIn> waiting; // read before their turn, by place in keys
        bool ended = false;
        bool apsLoaded = false;
        std::vector<StatValue> apsValues;
    };
    std::map<int, CellRecords> m_records;                           // by old cell id
    std::map<int, std::array<unsigned char, 130>> m_firstHeaders;  // by old cell id
    std::map<int, int> m_staticParts;                               // StaticTable parts by old cell id
    struct BandSet
    {
        std::array<unsigned char, 130> header{};
        QByteArray data;
        int length = 0;
    };
    std::map<int, BandSet> m_bands;  // by Ident, the first row of an id
    std::size_t m_recordCount = 0;
    std::vector<std::size_t> m_recordPlace; // place of each record read among its cell's, by time
    QString m_stopText;
    QString m_stopReason;
    qsizetype m_storeMark = 0; // the log's size when the last store began
    bool m_limitsPossible = false;             // three severities or more
};
