#pragma once

#include "model/dbinterface/BearingRec.h"
#include "model/SensorRec.h"
#include "model/TreeItem.h"
#include "common/TimeValue.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

class GroupXml;
class GroupsXml;
class XmlTreeParams;
struct TreeItemRec;
struct TreeMarkRec;

// Branch types (column Type of Tbl_Tree).
inline constexpr int kBranchPlain = 1;     // root, folder
inline constexpr int kBranchMachine = 2;
inline constexpr int kBranchMeasPoint1D = 3; // placement 1
inline constexpr int kBranchMeasPoint2D = 4; // placements 2, 3
inline constexpr int kBranchMeasPoint3D = 5; // placements 4, 5, 6

// One output of a data cell on an online unit, for the cell's online page.
struct OutputAssignment
{
    QString InstrumentGuid; // of the measuring point above the cell
    CDataCell* Cell = nullptr;
    int32_t LoopNumber = -1;
    int32_t RelayNumber = -1;
};

// Inner node of the plant tree: root, folder, machine or measuring point. It
// carries what its subtree shares: speed and its factors, sensor placements,
// bearings, bands, point groups, online parameters and the alarm state
// summarised from its children.
class CBranch : public I_DB_TreeItem
{
public:
    // A new branch; not linked into parent (the caller uses AddChild).
    CBranch(I_Db* db, I_DB_TreeItem* parent, int type);
    // A branch read from a Tbl_Tree row; the tree loader links it.
    CBranch(I_Db* db, const TreeItemRec& row);
    ~CBranch() override;

    int GetItemClass() const override;
    bool DeleteFromDb(I_InfoWnd* progress, double fromPercent, double toPercent) override;
    bool HasData() override;
    bool SaveToDb() override;
    void GetBands(BandList& bands, bool includeIgnored) const override;
    std::unique_ptr<BandsXml> CloneBands() const override;
    void SetBands(const BandList& bands) override;
    void SetBandsXml(const BandsXml* bands) override;
    QString GetIgnoredInheritedBands() const override;
    void SetIgnoredInheritedBands(const QString& text) override;
    // 0 without a parameter record.
    virtual int GetEnableInOnline() const;
    // False without a parameter record.
    virtual bool SetEnableInOnline(int enable);

    void LoadFromRow(const TreeItemRec& row);
    // Re-reads the row when its stored Modified differs; false when unchanged
    // or the stamp cannot be read.
    bool ReloadIfChanged();
    // The same with the stored stamp read beforehand (one read for a whole tree).
    bool ReloadIfChanged(const DbTimestamp& stored);
    // A copy to become the last child of newParent (possibly of another
    // database); not linked, not saved. The caller owns it.
    CBranch* CloneTo(CBranch* newParent);

    bool IsMeasPoint() const;
    // This branch or its nearest ancestor machine.
    CBranch* FindMachine();
    bool FindParentMachine(CBranch*& machine) const;
    bool FindParentMeasPoint(CBranch*& point) const;
    bool FindFirstMachineBelow(CBranch*& machine);
    bool FindFirstMeasPointBelow(CBranch*& point);

    // Effective running speed in Hz: own or nearest set speed above, times the
    // Speed_Factor of every branch on the way. undefined = 1 (and 0 Hz) when no
    // branch up to the root sets one.
    double GetSpeedHz(int& undefined) const;
    // As GetSpeedHz; path: GetPath(true) of the branch whose Speed_Hz was used.
    double GetSpeedSource(QString& path, int& undefined) const;

    // Appends the subtree's cells (no duplicate test against the list's entries).
    void CollectCells(std::vector<CDataCell*>& cells);
    bool HasCellWithDataInFilter();
    static bool AreAllMeasPoints(std::vector<CBranch*> branches);
    static bool HaveSameOnlineInstrument(std::vector<CBranch*> branches);

    bool GetSensors(TreeSensorSet& sensors, bool reload);
    // Placement n (1-6) from this branch or the nearest above that has a sensor
    // in it; false with a null owner and the default placement when none has.
    bool FindInheritedSensor(int n, CBranch*& owner, TreeSensorRec& placement);
    // Channels of this point's placements that have a sensor (inherited or own).
    bool GetMeasPointChannels(std::vector<int>& channels);
    bool GetBearings(std::vector<BearingRec>& bearings);
    bool SetBearings(const std::vector<BearingRec>& bearings);
    bool DeleteBearing(int bearingId);
    // Own entries first, then those of the ancestors not already present by
    // name or id.
    bool GetInheritedBearings(std::vector<BearingRec>& bearings);
    int GetInheritedBearingCount();
    bool GetInheritedMarks(std::vector<TreeMarkRec>& marks);

    // A copy of the band with that guid, or null; the caller owns it.
    std::unique_ptr<BandXml> FindBandByGuid(const QString& guid) const;
    void UpdateBand(const BandXml& band);

    // The group holding point (a measuring point); index written when given.
    GroupXml* FindPointGroup(const CBranch* point, int* index) const;
    // After this measuring point was copied to copy: add the copy to the group
    // of the same name in the copy's machine.
    bool AddToSameNamedGroup(CBranch* copy);

    // Alarm state from the children, stored and then passed up the branches.
    int UpdateSeverityUpwards();
    // Alarm state of the whole subtree, child branches first; no climbing.
    int RecalcSeverity();
    // The same, calling visit once for every item of the subtree (this branch
    // included, parents before their children), for callers with work of their
    // own at every item: one walk of a large tree instead of two.
    int RecalcSeverity(const std::function<void(I_DB_TreeItem*)>& visit);
    bool ReevaluateAlarms(double fromPercent, double toPercent, I_InfoWnd* progress);
    // time 0 removes the confirmation.
    bool ConfirmCells(TimeValue time);
    bool UndoConfirmCells();
    bool AddConfirmationNote(TimeValue time);
    bool AddUndoConfirmationNote();
    bool InitConfirmTimesFromNotes(I_InfoWnd* progress, double fromPercent, double toPercent);

    // Measuring points only; empty otherwise.
    QString GetOnlineInstrumentGuid() const;
    void SetOnlineInstrumentGuid(const QString& guid);
    void CollectMeasPointsOfInstrument(const QString* guid, std::vector<CBranch*>* points);
    void CollectCellsOfInstrument(const QString& guid, std::vector<CDataCell*>* cells);
    void CollectOutputAssignments(std::vector<OutputAssignment>& assignments);

    int32_t Type = kBranchPlain;
    // Hz; the no-value marker or 0: no speed of its own.
    double Speed_Hz = std::numeric_limits<double>::max();
    double Speed_Factor = 1.0;
    double Tacho_Factor = 1.0;
    std::vector<BearingRec> Bearings;
    int32_t BearingsLoaded = 0;
    int32_t SensorsLoaded = 1;
    TreeSensorSet Sensors;
    int32_t Running = 1; // not the column Stopped
    std::unique_ptr<BandsXml> Bands;
    QString IgnrInhBands;
    std::unique_ptr<GroupsXml> Groups;
    std::unique_ptr<XmlTreeParams> Params;
    DbTimestamp Modified;

private:
    void SetDefaultSensors();
};
