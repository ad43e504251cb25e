#pragma once

#include "analyser/k6200/MeasItem.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "model/dbinterface/OnlineUnitList.h"
#include "model/dbinterface/PackedFloat.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class CDataCell;
class I_DB_TreeItem;
class CK2300_Client;
class CK23ClientMeas;

// One measurement of the configuration last built for a unit.
struct K23Item
{
    int32_t CellId = 0;
    k6200::MeasItem Definition;
    std::shared_ptr<CK23ClientMeas> Meas; // holds the last data block loaded
    CDataCell* Cell = nullptr;            // not owned
    int Kind = 0;                         // the cell's kind when built; 0 unknown
};

// The cells of the items by id (null: not in the tree), found in one walk of
// the tree rather than one walk per item.
std::map<int32_t, CDataCell*> CellsOfItems(I_DB_TreeItem* root, const std::vector<K23Item>& items);
// The same for the ids already in cells (their cells null): one walk for the
// items of several units.
void FindCellsOfIds(I_DB_TreeItem* root, std::map<int32_t, CDataCell*>& cells);

// One item's line of a unit's measurement list, made apart from the cell's
// severity, which a store may raise until the line is written: the text is
// before, the severity (when cell is set), after.
struct K23MeasListLine
{
    QString before;
    CDataCell* cell = nullptr; // null: the line is whole in before
    QString after;
};

// A spectrum or time record of a fetched block, decoded, packed and made into
// its stored blob where the block was fetched (the larger part of a record's
// store, and no database needed); the store takes it when the record's cell
// still has the kind.
struct K23PackedRecord
{
    size_t Offset = 0; // of the record in its block
    int Kind = 0;
    std::vector<ValueItem> Items;
    std::vector<uint8_t> Blob; // PackBlob of the packed items
    int Form = 0;
    DynRecordBounds Bounds; // the extremes of the items for the header's bounds
};

// An online unit reached over the command and data-queue channels.
class CK2316_Unit : public IOnlineUnit
{
public:
    CK2316_Unit(I_Db* db, const QString& params);
    ~CK2316_Unit() override;

    int GetType() const override { return 1; }
    QString GetTypeName() const override;
    bool Connect() override;
    bool IsConnected() const override;
    bool SetClock(const std::array<uint16_t, 8>& systemTime) override;
    bool ResetRegulators() override;
    bool Ping() override;
    // verdict: -1 unit older than this configuration format, 1 compatible, 0 newer,
    // 2 unknown (no answer).
    bool CheckConfigVersion(int& verdict) override;
    // Builds the configuration image and sends it (command 6); see K23CellConfigBuild.cpp.
    bool SendSetup() override;
    // Stores the queued measurements of the unit; see K23QueuedData.cpp.
    bool SaveQueuedData() override;
    // The same drain in phases, for a worker that fetches the blocks of several
    // units at once, stores them in one transaction and clears each only after
    // that commit. FetchQueued and ClearStored use only the unit's own channels
    // (no database, no log), so units may run them on threads of their own
    // (FetchQueued also packs the block's spectra and waveforms while DynCompress
    // is on, for an item list that BuildCellConfig made);
    // StoreFetched stores the fetched block into the open transaction and logs,
    // and ReportCleared logs the clear.
    enum class BlockStore { Stored, NotStored, DbFailed };
    bool FetchQueued();
    // DbFailed: the transaction must be rolled back. cells: the cells of the
    // items by id as CellsOfItems finds them now (null: found here).
    BlockStore StoreFetched(const std::map<int32_t, CDataCell*>* cells = nullptr);
    bool ClearStored();        // sets HasMoreQueued
    bool ClearedLast() const { return m_clearOk; }
    void ReportCleared();
    // Builds the configuration image apart (it reads the database) so that the
    // send may run on another thread.
    bool SendSetupImage(const QByteArray& image);
    // Asked between two blocks of a drain: true ends it after the current
    // block's commit and clear (the worker's stop flag).
    void SetStopCheck(std::function<bool()> stop) { m_stopCheck = std::move(stop); }
    // Blocks one SaveQueuedData stores at most (0: all), so that one unit's
    // backlog does not hold up the others; HasMoreQueued tells what is left.
    void SetBlockLimit(int blocks) { m_blockLimit = blocks; }
    bool HasMoreQueued() const { return m_queueMore; }
    // A block that failed to parse this many times in a row is written to the
    // data folder's log folder and cleared.
    static constexpr int kBadBlockAttempts = 3;
    // One line per item of the configuration last built, each ended by CR LF.
    QString GetMeasListText() override;
    // The same in lines, from the cells of the items by id (as CellsOfItems
    // finds them); it reads the items and the cells' names, paths and
    // parameters, not their severities nor the database.
    std::vector<K23MeasListLine> GetMeasListLines(const std::map<int32_t, CDataCell*>& cells) const;
    // The text of such lines with the cells' current severities.
    static QString JoinMeasList(I_Db* db, const std::vector<K23MeasListLine>& lines);
    bool Restart() override;
    bool Shutdown() override;

    // The configuration image of the assigned cells; rebuilds the item list. A
    // disabled unit gives an empty image (and keeps its items). It reads the
    // cells and, through the database's connection lock, their points'
    // placements, which it holds in those points while it runs: builds of units
    // that share no point may run at once, while nothing changes the tree.
    bool BuildCellConfig(QByteArray& image);
    // The same from the unit's assigned cells found already, as
    // CollectAssignedCellsOfUnits gives them.
    bool BuildCellConfig(QByteArray& image, const std::vector<CDataCell*>& assigned);
    // The image into a local file (replaced whole or not at all).
    bool SaveCellConfigFile(const QString& path);

    // Drops the command and queue connections; the next Connect starts afresh.
    void Disconnect();
    // From any thread (the worker's stop): the exchange that the unit's own
    // thread has under way ends at once with a failure, as does every later
    // one, until ClearAbort. Nothing is cleared on the unit, so what it queued
    // stays there for the next run.
    void AbortExchange();
    void ClearAbort();
    bool ExchangeAborted() const { return m_aborted.load(); }
    bool EnsureClient();
    // Non-empty content is written to localPath; empty content is success without a file.
    bool DownloadFile(const QString& remoteName, const QString& localPath);
    bool UploadFile(const QString& localPath, const QString& remoteName);
    // True only when content came back.
    bool DownloadToBuffer(const QString& remoteName, QByteArray& data);
    bool UploadBuffer(const QString& remoteName, const QByteArray& data);
    bool FileExists(const QString& remotePath);
    bool StartMeasEngine();
    bool StopMeasEngine();
    bool LockByComputer(const QString& text);
    bool UnlockComputer();
    bool LockByDb(const QString& text);
    bool UnlockDb();
    // Reads both lock texts. False when an exchange failed or a present lock file
    // could not be read: the locks are then unknown (LocksKnown false), which is
    // not the same as unlocked, and the unit must not be locked on that basis.
    bool ReadLocks();
    bool LocksKnown() const { return m_locksKnown; }
    QString GetComputerLock() const { return m_compLock; }
    QString GetDbLock() const { return m_dbLock; }

    // Time-outs for the client made from now on (milliseconds).
    void SetTimeouts(int connectMs, int ioMs);
    // An exchange since ClearTimeOut failed because the unit did not answer
    // within its time-out.
    bool HadTimeOut() const;
    void ClearTimeOut();
    CK2300_Client* Client() const { return m_client.get(); }
    std::vector<K23Item>& Items() { return m_items; }

protected:
    // The records of the fetched block that can be packed before the store.
    void PackFetched();
    // Creates the client when missing (without greeting).
    CK2300_Client& MakeClient();
    // Reads one lock file: 1 read (text set), 0 missing, -1 unknown.
    int ReadLock(const QString& path, QString& text);

    std::vector<K23Item> m_items;
    // Made and dropped under m_clientLock (on the unit's thread, which alone
    // reads it without the lock), so that an abort finds the client in use.
    std::mutex m_clientLock;
    std::unique_ptr<CK2300_Client> m_client;
    std::atomic<bool> m_aborted{false};
    QString m_compLock;
    QString m_dbLock;
    bool m_locksKnown = false;
    std::function<bool()> m_stopCheck;
    int m_blockLimit = 0;
    bool m_queueMore = false;
    uint32_t m_badBlockCrc = 0; // the block that last failed to parse
    int m_badBlockAttempts = 0;
    uint32_t m_blocksFetched = 0; // in this run; numbers a kept block
    QByteArray m_fetched;            // the block fetched last, until stored
    std::vector<K23PackedRecord> m_packed; // its records packed with it
    bool m_fetchOk = false;
    bool m_pendingClear = false;     // a stored block waits for its clear
    uint32_t m_pendingTaken = 0;     // records it takes from the queue
    bool m_clearOk = false;
    int m_connectTimeoutMs = 5000;
    int m_ioTimeoutMs = 30000;
    bool m_timedOut = false; // noted from a client dropped since ClearTimeOut
};

// Lets CreateOnlineUnit make CK2316_Unit objects; called once at program start.
void RegisterOnlineUnits();
