// The configuration image of a unit: the definitions of its data cells, the
// input-module blocks, the current-loop and relay outputs.
#include "online/K2316Unit.h"

#include "analyser/k6200/K23CellConfig.h"
#include "analyser/k6200/MeasItemFromCell.h"
#include "analyser/k6200/Stream.h"
#include "model/Branch.h"
#include "model/CellAlarms.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"
#include "model/SensorRec.h"
#include "model/TreeParams.h"
#include "model/dbinterface/I_Db.h"
#include "online/K2300Client.h"
#include "online/K23Meas.h"

#include <QSaveFile>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kModules = 4;
constexpr int kOutputs = 16;
constexpr uint32_t kImageCap = 20u * 1024u * 1024u;
constexpr uint8_t kNoChannel = 255;
// Offsets in the 1410-byte module block as the unit holds it (size word first).
constexpr int kChannelUse = 1369;
constexpr int kDcUse = 1373;
constexpr int kSpeedInput = 1377;
constexpr int kMeasLevel = 3;
constexpr int kRelayValue = 3; // extension value slot of the relay value

// Sets the byte at block offset off (>= kChannelUse) of the fields behind the measuring point.
void MarkBlock(K23PointBlock& block, int off)
{
    if (off < kDcUse)
        block.Flags1[size_t(off - kChannelUse)] = 1;
    else if (off < kSpeedInput)
        block.Flags2[size_t(off - kDcUse)] = 1;
    else if (off == kSpeedInput)
        block.Byte = 1;
    else if (off - kSpeedInput - 1 < int(block.Bytes.size()))
        block.Bytes[size_t(off - kSpeedInput - 1)] = 1;
}

bool CellTakesPart(CDataCell* cell)
{
    if (!cell || cell->GetEnableInOnline() == 0)
        return false;
    CBranch* point = GetMeasuringPoint(cell);
    if (point && point->GetEnableInOnline() == 0)
        return false;
    const int kind = cell->GetKind();
    return kind >= 1 && kind <= 20;
}

// The placements of the branches of one build, each read once: a point's cells
// share them, and every read of the same branch in one build returns the same
// rows. While the build runs, a branch not loaded holds its placements as if
// loaded, so that the channel look-ups of the cells' definitions read them from
// there rather than from the database once per cell; it is left as it was after
// the build. A branch whose read fails holds what those look-ups take then (the
// placements reset, every channel 0), and a read result of none.
class BuildSensors
{
public:
    BuildSensors() = default;
    BuildSensors(const BuildSensors&) = delete;
    BuildSensors& operator=(const BuildSensors&) = delete;
    ~BuildSensors()
    {
        for (Held& held : m_held) {
            if (!m_read[held.branch])
                held.branch->Sensors.Assign(held.before);
            held.branch->SensorsLoaded = held.loaded;
        }
    }

    const std::optional<TreeSensorSet>& Of(CBranch* branch)
    {
        auto [at, added] = m_read.try_emplace(branch);
        if (!added)
            return at->second;
        const int32_t loaded = branch->SensorsLoaded;
        Held held{branch, loaded, {}};
        if (!loaded)
            held.before.Assign(branch->Sensors);
        TreeSensorSet sensors;
        if (branch->GetSensors(sensors, false))
            at->second = sensors;
        if (!loaded) {
            if (!at->second) {
                branch->Sensors.Reset();
                for (int n = 1; n <= TreeSensorSet::kCount; ++n)
                    branch->Sensors.GetPos(n)->Channel = 0;
            }
            branch->SensorsLoaded = 1;
            m_held.push_back(std::move(held));
        }
        return at->second;
    }

private:
    struct Held
    {
        CBranch* branch;
        int32_t loaded;
        TreeSensorSet before;
    };
    std::map<const CBranch*, std::optional<TreeSensorSet>> m_read;
    std::vector<Held> m_held;
};

void PutSensors(CDataCell* cell, k6200::MeasPlace& place, BuildSensors& read)
{
    CBranch* point = GetMeasuringPoint(cell);
    if (!point)
        return;
    int first = 0;
    int last = -1;
    switch (point->Type) {
    case 3: first = last = 1; break;
    case 4: first = 2; last = 3; break;
    case 5: first = 4; last = 6; break;
    default: return;
    }
    const std::optional<TreeSensorSet>& sensors = read.Of(point);
    if (!sensors)
        return;
    for (int n = first; n <= last; ++n)
        if (const TreeSensorRec* placement = sensors->GetPos(n))
            SetMeasItemChannelSensor(place, kModules, *placement);
}

void ApplyLoop(const XmlLoop& loop, uint32_t itemNumber, std::vector<K23LoopEntry>& loops,
               std::array<bool, kOutputs>& filled)
{
    if (loop.LoopNumber < 0 || loop.LoopNumber >= kOutputs || filled[size_t(loop.LoopNumber)])
        return;
    filled[size_t(loop.LoopNumber)] = true;
    K23LoopEntry& e = loops[size_t(loop.LoopNumber)];
    e.Byte = 1;
    e.Index = uint32_t(loop.LoopNumber);
    e.Word = itemNumber;
    e.Values = {loop.Val_4ma, loop.Val_20ma, loop.Val_Lower, loop.Val_Higher, loop.Val_ICP, loop.Val_OverLoad};
    e.Text = loop.Name;
}

void ApplyRelay(const XmlRelay& relay, k6200::MeasItem& def, std::vector<K23RelayEntry>& relays)
{
    if (relay.RelayNumber < 0)
        return;
    if (relay.RelayNumber < kOutputs) {
        K23RelayEntry& e = relays[size_t(relay.RelayNumber)];
        e.Index = uint32_t(relay.RelayNumber);
        e.Word1 = uint32_t(relay.sec_ToAlarm);
        e.Word2 = uint32_t(relay.sec_ToDealarm);
        e.Byte = relay.Latch == 1 ? 1 : 0;
        e.Word3 = 1;
        e.Word4 = relay.LowerState == 1 ? 1 : 0;
        e.Text = relay.Name;
    }
    k6200::ByteBlock<13> element;
    element.SetU32(0, 13);
    element.SetI32(4, relay.RelayNumber);
    element.SetU32(8, 0);
    element.SetU8(12, 1);
    def.Entries.push_back(element);
    def.SetExtensionFlag(1);
    def.SetExtensionValue(kRelayValue, relay.Val);
}

} // namespace

bool CK2316_Unit::BuildCellConfig(QByteArray& image)
{
    std::vector<CDataCell*> cells;
    if (IsEnabled() && !GetAssignedCells(cells)) {
        image.clear();
        m_items.clear();
        return false;
    }
    return BuildCellConfig(image, cells);
}

bool CK2316_Unit::BuildCellConfig(QByteArray& image, const std::vector<CDataCell*>& cells)
{
    image.clear();
    if (!IsEnabled())
        return true;
    m_items.clear();

    std::array<K23PointBlock, kModules> blocks;
    for (K23PointBlock& block : blocks) {
        block.Place = k6200::MeasPlace();
        for (int r = 0; r < kModules; ++r)
            block.Place.SetU8(k6200::MeasPlace::SensorOffset(r) + 8, 0);
    }
    K23CellConfig config;
    config.Relays.resize(kOutputs);
    config.Loops.resize(kOutputs);
    for (int i = 0; i < kOutputs; ++i) {
        config.Relays[size_t(i)].Index = uint32_t(i);
        config.Loops[size_t(i)].Index = uint32_t(i);
    }
    std::array<bool, kOutputs> loopFilled{};

    uint32_t number = 0;
    BuildSensors sensors;
    for (CDataCell* cell : cells) {
        if (!CellTakesPart(cell))
            continue;
        // The branch whose placements the definition's channels come from.
        if (auto* parent = dynamic_cast<CBranch*>(cell->GetParent()))
            sensors.Of(parent);
        k6200::MeasItem def;
        def.InitLevel(kMeasLevel);
        k6200::MeasSetup setup = def.GetSetup();
        QString error;
        if (!FillMeasItemFromCell(cell, setup, kInstrumentOnline, error, cell->GetKind() - 1))
            continue;
        def.SetSetup(setup);
        def.SetItemNumber(++number);
        def.SetTreeItemId(cell->ID); // the third header word; the first two name the item's place
        def.SetName(cell->GetName());

        k6200::MeasParams params = def.GetParams();
        const uint8_t* first = params.GetChannelPtr();
        const uint8_t* second = params.GetSecondChannelPtr();
        const int channel = first ? *first : kNoChannel;
        const int channel2 = second ? *second : kNoChannel;
        if (channel >= 4 * kModules)
            continue;
        const int m = channel / 4;
        const int kind = cell->GetKind();
        K23PointBlock& block = blocks[size_t(m)];
        if (kind == DCK_Speed) {
            MarkBlock(block, kSpeedInput + m);
        } else if (kind == DCK_DC) {
            MarkBlock(block, kDcUse + channel % 4);
        } else if (kind == DCK_CL) {
            MarkBlock(block, kDcUse + channel % 4);
            if (channel2 != kNoChannel)
                MarkBlock(block, kDcUse + channel2 % 4);
        } else {
            MarkBlock(block, kChannelUse + channel % 4);
            if (channel2 != kNoChannel && channel2 < 4 * kModules)
                MarkBlock(blocks[size_t(channel2 / 4)], kChannelUse + channel2 % 4);
        }

        if (const XmlCellParams* cellParams = cell->GetCellParams()) {
            ApplyLoop(cellParams->Loop, def.GetItemNumber(), config.Loops, loopFilled);
            ApplyRelay(cellParams->Relay, def, config.Relays);
        }
        K23Item item;
        item.CellId = cell->ID;
        item.Definition = def;
        item.Meas = std::make_shared<CK23ClientMeas>(def);
        item.Cell = cell;
        item.Kind = kind;
        m_items.push_back(std::move(item));
        if (kind != DCK_Speed)
            PutSensors(cell, block.Place, sensors);
    }

    if (I_Db* db = GetDb())
        config.Text = db->GetName();
    if (!config.AllocateArrays(uint32_t(m_items.size())))
        return false;
    for (int i = 0; i < kModules; ++i)
        config.PointBlocks[i] = blocks[size_t(i)];
    for (size_t i = 0; i < m_items.size(); ++i)
        config.Entries[i].Item = m_items[i].Definition;

    // Written straight into the image, made as large as the write needs.
    const uint32_t size = config.StoredSize();
    if (size > kImageCap)
        return false;
    image = QByteArray(qsizetype(size), Qt::Uninitialized);
    k6200::StreamMem stream(image.data(), size);
    if (config.Write(stream) != 0) {
        image.clear();
        return false;
    }
    image.truncate(qsizetype(stream.Tell()));
    return true;
}

bool CK2316_Unit::SendSetup()
{
    QByteArray image;
    return EnsureClient() && BuildCellConfig(image) && SendSetupImage(image);
}

bool CK2316_Unit::SendSetupImage(const QByteArray& image) { return EnsureClient() && m_client->SendCellConfig(image); }

bool CK2316_Unit::SaveCellConfigFile(const QString& path)
{
    QByteArray image;
    if (!BuildCellConfig(image))
        return false;
    // Written aside and renamed: a failed write leaves an earlier file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(image) != image.size())
        return false;
    return file.commit();
}
