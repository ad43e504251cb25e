/*
 * Builds the new plant tree from the old tree rows. ConvertTreeRow links a row's branch below its
 * parent and gives it type, speed, sensor, bearings and icon; SaveTree then stores a subtree from
 * the top down, and ConvertTreeRowStage2 adds what needs stored ids, the machine parameters and
 * the groups of measuring points. Bearings met on the way gather in m_bearings, which
 * MergeBearings adds to the library file. A row whose branch is null has been given up, and both
 * row stages skip it.
 */
#include "db_admin/OldDbConverter.h"

#include "db_admin/ConversionLog.h"
#include "db_server/PvxMdbSrv.h"
#include "model/BearingLibrary.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/TreeParams.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/Image.h"
#include "model/dbinterface/TreeMarkRec.h"

#include <QImage>

#include <limits>
#include <set>
#include <utility>

using namespace olddb;

namespace {

// Written to Speed_Hz when the old row has no speed, since 0 is not kept as a speed.
constexpr double kNoValue = std::numeric_limits<double>::max();
// Flags of a tree row's sensor bytes (the 32-bit word at 4).
constexpr uint32_t kSensorPowered = 0x80;
// A row without this flag takes its sensor from the nearest ancestor row that has it.
constexpr uint32_t kSensorOwn = 0x10000;

} // namespace

// Must run while the subtree still exists, as it walks it to collect the pointers. One lost
// channel branch is enough for a row to lose its main branch and its map entry too.
void COldDbConverter::ForgetBranchesUnder(I_DB_TreeItem* item)
{
    std::vector<I_DB_TreeItem*> items;
    item->CollectSubtree(items);
    const std::set<I_DB_TreeItem*> gone(items.begin(), items.end());
    for (TreeRow& row : m_treeRows) {
        bool dropped = gone.count(row.branch) != 0;
        for (CBranch*& channel : row.channelBranch) {
            if (gone.count(channel)) {
                channel = nullptr;
                dropped = true;
            }
        }
        if (dropped) {
            row.branch = nullptr;
            m_treeMap.erase(row.Ident);
        }
    }
}

void COldDbConverter::DropTreeRow(TreeRow& row)
{
    // Held in a local because ForgetBranchesUnder can clear row.branch before the delete.
    CBranch* branch = row.branch;
    m_treeMap.erase(row.Ident);
    if (!branch)
        return;
    ForgetBranchesUnder(branch);
    // Detached first, or the parent would keep a pointer to a deleted child.
    if (branch->Parent)
        branch->Parent->RemoveChild(branch);
    delete branch;
}

void COldDbConverter::LoadSensors(CBranch* branch, TreeSensorSet& set)
{
    // Sensors already in memory win over the stored ones: they may not have been saved yet.
    if (branch->SensorsLoaded) {
        set.Assign(branch->Sensors);
        return;
    }
    set.Reset();
    TreeSensorSet read;
    if (branch->ID > 0 && m_target.ReadTreeSensors(branch, read))
        set.Assign(read);
}

void COldDbConverter::ConvertSensor(CBranch* branch, const TreeRow& row)
{
    TreeSensorSet set;
    LoadSensors(branch, set);
    // Climbs by ParentId until a row has its own sensor. If row 12 lacks the flag and its parent
    // row 5 has it, the bytes of row 5 are used for the branch of row 12.
    const TreeRow* source = &row;
    // Bounded by the row count, so a cycle of parent ids cannot loop.
    for (std::size_t steps = 0; !(U32(source->Sensor + 4) & kSensorOwn); ++steps) {
        source = steps < m_treeRows.size() ? FindTreeRow(source->ParentId) : nullptr;
        if (!source) {
            // No ancestor has a sensor, so the point gets the defaults. They stay in memory here;
            // SaveTree stores them later.
            set.Reset();
            set.GetPos(1)->Sensor.SetDefaults();
            branch->Sensors.Assign(set);
            branch->SensorsLoaded = 1;
            return;
        }
    }
    // Only position 1 is rewritten; the other positions keep what LoadSensors delivered.
    TreeSensorRec& first = *set.GetPos(1);
    first.TreePos = 1;
    first.Channel = 0;
    first.SensorId = kSensorIdUser;
    first.Sensor.Type = 0;
    first.Angle = 0.0;
    first.Sensor.Powering = (U32(source->Sensor + 4) & kSensorPowered) ? 1 : 0;
    first.Sensor.K = double(F32(source->Sensor + 12));
    // The sensor bytes' prefix code is not read: its place is not certain.
    first.Sensor.Unit = MakeUnitDescFromLegacyId(I32(source->Sensor + 8), UP_None);
    // A branch without an id cannot be stored against yet, so its set is only kept in memory until
    // SaveTree has given it one.
    if (branch->ID <= 0 || m_target.SaveTreeSensors(branch, set))
        branch->Sensors.Assign(set);
    else
        StoreFailed(QStringLiteral("Cannot store the sensors of"), branch);
    branch->SensorsLoaded = 1;
}

void COldDbConverter::ConvertPicture(CBranch* branch, const TreeRow& row)
{
    // Rows that share an old picture share one stored image; only the first of them reads and
    // saves it.
    const auto mapped = m_pictures.find(row.TypeBmpId);
    if (mapped != m_pictures.end()) {
        branch->IcoId = mapped->second;
        return;
    }
    if (!m_service || !m_service->IsConnected())
        return;
    QString name;
    std::unique_ptr<QImage> picture;
    if (!m_service->ReadTypeBitmap(row.TypeBmpId, name, picture) || !picture || picture->isNull())
        return;
    // The old pictures hold the normal and the selected icon side by side.
    const int half = picture->width() / 2;
    if (half < 1)
        return;
    tImage image;
    image.Name = name;
    image.Type = 1;
    image.SubType = 0;
    image.Picture = std::make_unique<QImage>(picture->copy(0, 0, half, picture->height()));
    if (image.Picture->isNull())
        return;
    if (!m_target.SaveImage(image) || image.ID < 1) {
        StoreFailed(QStringLiteral("Cannot store the picture of"), branch);
        return;
    }
    branch->IcoId = image.ID;
    m_pictures[row.TypeBmpId] = image.ID;
}

void COldDbConverter::ConvertTreeRow(TreeRow& row)
{
    CBranch* branch = row.branch;
    if (!branch)
        return;
    I_DB_TreeItem* parent = nullptr;
    if (row.ParentId == 1) {
        parent = m_target.TreeRoot.Get();
    } else if (TreeRow* parentRow = FindTreeRow(row.ParentId)) {
        parent = parentRow->branch;
    }
    // A parent inside the row's own subtree would make a cycle.
    if (!parent || parent->IsSelfOrDescendantOf(branch)) {
        // Also ends parent loops. If A names B as parent and B names A, A is linked below B first;
        // then B finds its parent A inside its own subtree and is dropped, and A is deleted with
        // it.
        DropTreeRow(row);
        return;
    }
    branch->Parent = parent;
    branch->SortId = row.SortId;
    parent->AddChild(branch);

    // The machine bit wins when both bits are set; with neither, the branch keeps the type it came
    // with.
    if (row.Mode & kModeMachine) {
        branch->Type = kBranchMachine;
    } else if (row.Mode & kModeMeasPoint) {
        branch->Type = kBranchMeasPoint1D;
        ConvertSensor(branch, row);
    }

    // The Rpm column has two meanings: with this bit it is a factor and is copied as it stands,
    // otherwise it is a speed per minute, so 1500 becomes 25 Hz.
    if (row.Mode & kModeSpeedFactor) {
        branch->Speed_Factor = row.Rpm;
    } else {
        const double hz = row.Rpm / 60.0;
        branch->Speed_Hz = hz == 0.0 ? kNoValue : hz;
    }

    std::vector<BearingRec> bearings;
    for (int k = 0; k < 5; ++k) {
        BearingRec bearing;
        if (m_service && m_service->ReadBearing(row.BearName[k], bearing, (row.Mode & kBearingModeBits[k]) ? 1 : 0)) {
            bearings.push_back(bearing);
            // Keyed by name, so a bearing used at many points is held once, in the form read last.
            m_bearings[bearing.Name] = bearing;
        }
    }
    if (branch->ID <= 0 || m_target.SaveTreeBearings(branch, bearings))
        branch->Bearings = std::move(bearings);
    branch->BearingsLoaded = 1;

    ConvertPicture(branch, row);
}

void COldDbConverter::MergeBearings()
{
    const QString path = GetBearingLibraryPath();
    std::vector<BearingLibraryRecord> records;
    const int loaded = LoadBearingLibrary(records, path);
    // A library that is there but cannot be read is not overwritten.
    if (loaded != BLC_Ok && loaded != BLC_FileNotFound) {
        AppendConversionLog(QStringLiteral("%1 - %2").arg(path, BearingLibraryErrorText(loaded)));
        return;
    }
    std::set<QString> names;
    // Names are compared after passing through the record form on both sides, so a name that this
    // form changes still matches itself.
    for (const BearingLibraryRecord& record : records)
        names.insert(BearingFromRecord(record).Name);
    for (const auto& [name, bearing] : m_bearings) {
        const BearingLibraryRecord record = BearingToRecord(bearing);
        // An entry already in the library stays as it is; a converted bearing of the same name is
        // not added.
        if (names.insert(BearingFromRecord(record).Name).second)
            records.push_back(record);
    }
    const int saved = SaveBearingLibrary(records, path);
    if (saved != BLC_Ok)
        AppendConversionLog(QStringLiteral("%1 - %2").arg(path, BearingLibraryErrorText(saved)));
}

bool COldDbConverter::SaveTree(I_DB_TreeItem* item)
{
    if (!item)
        return false;
    // The item is stored before its children and before its sensors, which need its id. The first
    // failure ends the whole walk.
    if (!item->SaveToDb())
        return StoreFailed(QStringLiteral("Cannot store"), item);
    if (auto* branch = dynamic_cast<CBranch*>(item);
        branch && branch->Type >= kBranchMeasPoint1D && branch->Type <= kBranchMeasPoint3D) {
        // Writes the sensors ConvertSensor could only keep in memory while the branch had no id.
        TreeSensorSet set;
        LoadSensors(branch, set);
        if (branch->ID > 0 && !m_target.SaveTreeSensors(branch, set))
            return StoreFailed(QStringLiteral("Cannot store the sensors of"), branch);
        branch->Sensors.Assign(set);
        branch->SensorsLoaded = 1;
    }
    const std::vector<I_DB_TreeItem*> children = item->GetChildren();
    for (I_DB_TreeItem* child : children) {
        if (!SaveTree(child))
            return false;
    }
    return true;
}

void COldDbConverter::ConvertTreeRowStage2(TreeRow& row)
{
    CBranch* branch = row.branch;
    if (!branch)
        return;
    int32_t dataType = 0;
    QString typeName;
    QByteArray data;
    if (row.MachineType >= 1 && m_service && m_service->ReadMachineType(row.MachineType, dataType, typeName, data)
        && data.size() >= CPVX_MDB_SRV::kMachineDataSize) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
        std::vector<std::pair<QString, double>> params;
        int group = 0;
        if (dataType >= 0 && dataType <= 2) {
            group = 1;
            params.emplace_back(QStringLiteral("1"), 1.0);
            double ratio = 1.0;
            // There are dataType + 1 gear stages, and ratio is the shaft speed relative to the
            // first shaft. With type 1 and the pairs 20/40 and 15/45, GMF1 is 20 and SPD1 0.5,
            // then GMF2 is 15 x 0.5 = 7.5 and SPD2 about 0.167.
            for (int k = 1; k <= dataType + 1; ++k) {
                const int in = I16(bytes + 10 + 4 * (k - 1));
                const int out = I16(bytes + 12 + 4 * (k - 1));
                if (in < 1 || out < 1) {
                    // One count below 1 discards the stages before it too, so no partial gear
                    // train is stored; it also rules out a division by zero.
                    params.clear();
                    break;
                }
                params.emplace_back(QStringLiteral("GMF%1").arg(k), double(in) * ratio);
                ratio = ratio * double(in) / double(out);
                params.emplace_back(QStringLiteral("SPD%1").arg(k), ratio);
            }
        } else if (dataType == 4 || dataType == 5) {
            group = 2;
            const int32_t x = I32(bytes + 8);
            if (x > 0 && x <= 50000) {
                params.emplace_back(QStringLiteral("1"), 1.0);
                params.emplace_back(QStringLiteral("x"), double(x));
            }
        } else {
            AppendConversionLog(
                QStringLiteral("%1 - Async Elm Machine type  not implemented").arg(branch->GetPath(false)));
        }
        for (const auto& [name, value] : params) {
            TreeMarkRec mark;
            mark.ID = 0;
            mark.Name = name;
            mark.Value = value;
            mark.Unit = UnitDesc(UR_None, UP_None);
            mark.IdGroup = group;
            if (!m_target.SaveTreeMark(branch, mark))
                return void(StoreFailed(QStringLiteral("Cannot store the machine parameters of"), branch));
        }
    }

    std::vector<int32_t> ids;
    if (branch->ID > 0)
        ids.push_back(branch->ID);
    for (CBranch* channel : row.channelBranch) {
        if (channel && channel->ID > 0)
            ids.push_back(channel->ID);
    }
    // A group needs two stored points: a branch with id 40 and one channel with id 41 make one, a
    // branch alone does not.
    if (ids.size() < 2)
        return;
    CBranch* machine = branch->FindMachine();
    if (!machine)
        return;
    if (!machine->Groups)
        machine->Groups = std::make_unique<GroupsXml>();
    GroupXml* group = machine->Groups->GroupVect.AddNew();
    group->GroupName = branch->Name;
    for (int32_t id : ids)
        group->MPoints.Add(new SDS_INT(id));
    // The machine is saved again because the group was added to it after SaveTree; each row with
    // channels adds its own group.
    if (!machine->SaveToDb())
        StoreFailed(QStringLiteral("Cannot store"), machine);
}
