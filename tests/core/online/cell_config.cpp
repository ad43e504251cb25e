#include "UnitSim.h"
#include "support/DbTestSupport.h"

#include "db/DbSqlite.h"
#include "analyser/k6200/ByteOrder.h"
#include "model/Branch.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/SensorRec.h"
#include "model/TreeParams.h"
#include "model/dbinterface/OnlineStruct.h"
#include "online/K2316Unit.h"
#include "online/K23Meas.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string_view>

// The configuration image of a small plant. The golden file is remade by
// fixtures/make_cell_config_golden.sh after a deliberate format change; the
// fields that matter are also read back here one by one, so a golden file made
// from a faulty build would not pass.

namespace {

using k6200::GetF64;
using k6200::GetU32;

// Ties points to the unit: Branch stores this text as a point's instrument and UnitParams as the
// unit's own GUID. A point with another text stays out of the image.
const QString kUnit = QStringLiteral("{7C1F2A10-0000-4000-8000-000000000001}");

// Reads the written configuration back field by field.
struct Image
{
    explicit Image(const QByteArray& bytes) : b(bytes) {}
    // Makes no range check itself. The readers below test the end first and give a fixed value
    // beyond it, so a cut-off image shows up as a failed check and not as a stray read.
    const uint8_t* p(size_t at) const { return reinterpret_cast<const uint8_t*>(b.constData()) + at; }
    uint32_t U32(size_t at) const { return at + 4 <= size_t(b.size()) ? GetU32(p(at)) : 0xDEADBEEF; }
    uint8_t U8(size_t at) const { return at < size_t(b.size()) ? *p(at) : 0xEE; }
    double F64(size_t at) const { return at + 8 <= size_t(b.size()) ? GetF64(p(at)) : -1.0; }
    // Reads a byte count, then that many bytes of UTF-16 with the low byte first, and moves at
    // behind them. "R2" is the count 4 and four bytes, so at moves by 8. If the count runs past
    // the end, the text comes out short but at still moves by the full count, and the caller's
    // size check fails.
    QString Text(size_t& at) const
    {
        const uint32_t n = U32(at);
        at += 4;
        QString s;
        for (uint32_t i = 0; i + 1 < n && at + i + 1 < size_t(b.size()); i += 2)
            s.append(QChar(char16_t(U8(at + i) | U8(at + i + 1) << 8)));
        at += n;
        return s;
    }
    QByteArray b;
};

struct RelayRow
{
    // Parse fills the rows by position, so the members must keep the order of its braced lists.
    uint32_t index, toAlarm, toDealarm;
    uint8_t latch;
    uint32_t one, lower;
    QString name;
};
struct LoopRow
{
    uint8_t used;
    uint32_t index, meas;
    double values[6];
    QString name;
};
struct Parsed
{
    uint32_t blocks = 0, entries = 0;
    std::vector<RelayRow> relays;
    std::vector<LoopRow> loops;
    uint32_t definitions = 0;
    QString dbName;
    // Per block: the 4 + 4 flags, the byte and the 32 bytes behind the measuring point.
    std::vector<QByteArray> blockTails;
    std::vector<uint32_t> numbers;
    std::vector<QByteArray> names;
    bool ok = false;
};

Parsed Parse(const QByteArray& bytes)
{
    Image im(bytes);
    Parsed out;
    if (im.U32(0) != 1)
        return out;
    size_t at = 4;
    // Size fields count their own four bytes: a header size of 300 at offset 4 puts the end of the
    // header at 304.
    const size_t headerEnd = at + im.U32(at);
    out.blocks = im.U32(at + 4);
    out.entries = im.U32(at + 8);
    // Steps over the size, three words of which the first two were just read, and fixed parts that
    // are not looked at here. That is 275 bytes, so the relay count sits at offset 279.
    at += 4 + 12 + 4 + 32 + 223;
    const uint32_t relays = im.U32(at);
    at += 4;
    // The cap of 100 keeps a garbage count from running on.
    for (uint32_t i = 0; i < relays && i < 100; ++i) {
        const size_t start = at;
        RelayRow r{im.U32(at + 4), im.U32(at + 8), im.U32(at + 12), im.U8(at + 16), im.U32(at + 17), im.U32(at + 21), {}};
        // Size, index and the two delays take 16 bytes, the latch 1, the last two words 8: 25 in
        // all. With the name "R2" (4 + 4 bytes) the record has to state a size of 33.
        at += 25;
        r.name = im.Text(at);
        if (at != start + im.U32(start))
            return out;
        out.relays.push_back(r);
    }
    const uint32_t loops = im.U32(at);
    at += 4;
    for (uint32_t i = 0; i < loops && i < 100; ++i) {
        const size_t start = at;
        LoopRow l{im.U8(at + 4), im.U32(at + 5), im.U32(at + 9), {}, {}};
        for (int v = 0; v < 6; ++v)
            l.values[v] = im.F64(at + 13 + 8 * size_t(v));
        // 13 bytes for size, used, index and meas, then six doubles: 13 + 48 = 61.
        at += 61;
        l.name = im.Text(at);
        if (at != start + im.U32(start))
            return out;
        out.loops.push_back(l);
    }
    out.definitions = im.U32(at);
    // Just the count and one byte behind it are passed over, no definition records. A header that
    // holds more than this and the name misses headerEnd, and ok stays false.
    at += 4 + 1;
    out.dbName = im.Text(at);
    if (at != headerEnd)
        return out;
    for (uint32_t i = 0; i < out.blocks; ++i) {
        const uint32_t size = im.U32(at);
        if (size < 45)
            return out;
        // The tail is 4 + 4 + 1 + 32 = 41 bytes; with the size field in front, a block has at
        // least 45. Cutting from the end avoids having to know the length of the measuring point
        // before it.
        out.blockTails.push_back(bytes.mid(qsizetype(at + size - 41), 41));
        at += size;
    }
    for (uint32_t i = 0; i < out.entries; ++i) {
        const uint32_t size = im.U32(at);
        // Three words and a name field of 50 bytes make the least size of 62. The second word is
        // the size without the first word: an entry of 100 bytes starts with 100 and 96.
        if (size < 62 || im.U32(at + 4) + 4 != size)
            return out;
        out.numbers.push_back(im.U32(at + 8));
        QByteArray name = bytes.mid(qsizetype(at + 12), 50);
        out.names.push_back(name.left(name.indexOf('\0')));
        at += size;
    }
    // Holds only if the last entry ends at the last byte, so neither cut-off nor trailing data
    // passes.
    out.ok = at == size_t(bytes.size());
    return out;
}

// The unit's parameter text as the unit list stores it.
QString UnitParams(const QString& address, int enable = 1)
{
    OnlineStruct p;
    p.GUID = kUnit;
    p.Name = address;
    p.Type = 1;
    p.Enable = enable;
    return p.ToText();
}

class CellConfig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterOnlineUnits();
        ASSERT_TRUE(dir.isValid());
        db = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), &sink);
        ASSERT_TRUE(dbtest::CreateAndOpen(*db, dir.filePath("plant.wqd")));
        auto* root = new CBranch(db.get(), nullptr, kBranchPlain);
        ASSERT_TRUE(db->SaveTreeItem(root));
        // The order of the calls from here on decides the cell numbers that the first test
        // expects. A cell added in the middle that takes a number shifts those after it.
        machine = Branch(db->TreeRoot.Get(), kBranchMachine, "Pump", QString());

        // One-channel point on channel 1 (0-based): the main cells.
        CBranch* a = Branch(machine, 3, "Motor DE", kUnit, {{1, 1}});
        CDataCell* wide = Cell(a, DCK_Wideband, "Overall");
        Loop(wide, 3, "L3 first");
        Relay(wide, 2, "R2", 4.5);
        CDataCell* spec = Cell(a, DCK_Spec, QString(60, QChar('S')));
        Loop(spec, 3, "L3 second"); // the first cell keeps loop 3
        Relay(spec, 15, "R15", 7.25);
        Cell(a, DCK_DC, "Bias");
        CDataCell* speed = Cell(a, DCK_Speed, "Speed");
        speed->SetSpeedChannel(2);
        CDataCell* off = Cell(a, DCK_Wideband, "Off");
        off->SetEnableInOnline(0);
        Cell(a, DCK_Manual, "Manual");   // no input channel: number used, cell left out
        Cell(a, DCK_Img, "Photo");       // no definition for the kind
        CDataCell* loop20 = Cell(a, DCK_EnvWideband, "Env");
        Loop(loop20, 20, "no such loop");

        // A point switched off for online measurement.
        CBranch* b = Branch(machine, 3, "Off point", kUnit, {{1, 0}});
        b->SetEnableInOnline(0);
        Cell(b, DCK_Wideband, "Under off point");

        // Two-channel point on channels 5 and 6: module 1.
        CBranch* c = Branch(machine, 4, "Shaft", kUnit, {{2, 5}, {3, 6}});
        // 2 and 3 are the positions given to Branch above, which carry channels 5 and 6.
        CDataCell* orbit = Cell(c, DCK_Orbit, "Orbit");
        orbit->SetChannel(2, 0);
        orbit->SetChannel(3, 1);
        CDataCell* cl = Cell(c, DCK_CL, "Centre");
        cl->SetChannel(2, 0);
        cl->SetChannel(3, 1);

        // A channel beyond the four modules, and a point of another unit.
        Cell(Branch(machine, 3, "Far", kUnit, {{1, 17}}), DCK_Wideband, "Far away");
        Cell(Branch(machine, 3, "Other", "{other}", {{1, 0}}), DCK_Wideband, "Other unit");

        unit = std::make_unique<CK2316_Unit>(db.get(), UnitParams("127.0.0.1"));
    }

    CBranch* Branch(I_DB_TreeItem* parent, int type, const QString& name, const QString& guid,
                    std::map<int, int> channels = {})
    {
        auto* branch = new CBranch(db.get(), parent, type);
        branch->Name = name;
        branch->SetOnlineInstrumentGuid(guid);
        // The placements are filled before SaveToDb below, so that the test reading the plant from
        // its file finds their rows.
        for (auto [pos, channel] : channels) {
            TreeSensorRec* placement = branch->Sensors.GetPos(pos);
            placement->Channel = channel;
            // Differs by position (101, 102, 103), so the placements can be told apart.
            placement->Sensor.K = 100.0 + pos;
            placement->Sensor.Powering = 1;
        }
        parent->AddChild(branch);
        EXPECT_TRUE(branch->SaveToDb());
        return branch;
    }
    CDataCell* Cell(CBranch* parent, int kind, const QString& name)
    {
        CDataCell* cell = CreateDataCell(kind, db.get(), parent);
        cell->Name = name;
        parent->AddChild(cell);
        EXPECT_TRUE(cell->SaveToDb());
        return cell;
    }
    static void Loop(CDataCell* cell, int number, const QString& name)
    {
        XmlLoop& loop = cell->GetCellParams()->Loop;
        loop.LoopNumber = number;
        loop.Name = name;
        loop.Val_4ma = 1;
        loop.Val_20ma = 11;
        loop.Val_Lower = 3.5;
        loop.Val_Higher = 20.5;
        loop.Val_ICP = 2;
        loop.Val_OverLoad = 22;
    }
    static void Relay(CDataCell* cell, int number, const QString& name, double value)
    {
        XmlRelay& relay = cell->GetCellParams()->Relay;
        relay.RelayNumber = number;
        relay.Name = name;
        relay.Val = value;
        relay.Latch = 1;
        relay.LowerState = 0;
        relay.sec_ToAlarm = 5;
        relay.sec_ToDealarm = 9;
    }

    // Destroyed in reverse order: the unit before the database it was given, the database before
    // the sink it reports to, and the folder with the file last.
    QTemporaryDir dir;
    dbtest::RecordingSink sink;
    std::unique_ptr<DB_SQLite> db;
    CBranch* machine = nullptr;
    std::unique_ptr<CK2316_Unit> unit;
};

TEST_F(CellConfig, PlantGivesTheExpectedImage)
{
    QByteArray image;
    ASSERT_TRUE(unit->BuildCellConfig(image));
    const Parsed got = Parse(image);
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.blocks, 4u);
    EXPECT_EQ(got.definitions, 0u);
    EXPECT_EQ(got.dbName, "Plant");

    // Taken: Overall, S..., Bias, Speed, Env, Orbit, Centre; the manual cell
    // (no input channel) used number 5, the far one 9; the others none.
    ASSERT_EQ(got.entries, 7u);
    EXPECT_EQ(got.numbers, (std::vector<uint32_t>{1, 2, 3, 4, 6, 7, 8}));
    EXPECT_EQ(got.names[0], "Overall");
    // The field's 50 bytes include the closing zero, so 49 of the 60 letters remain.
    EXPECT_EQ(got.names[1], QByteArray(49, 'S'));
    ASSERT_EQ(unit->Items().size(), 7u);
    // Items run in step with the entries of the image: index 1 is the cell with the long name in
    // both.
    EXPECT_EQ(unit->Items()[1].Definition.GetTreeItemId(), unit->Items()[1].CellId);

    ASSERT_EQ(got.relays.size(), 16u);
    ASSERT_EQ(got.loops.size(), 16u);
    for (uint32_t i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got.relays[i].index, i);
        EXPECT_EQ(got.loops[i].index, i);
        EXPECT_EQ(got.relays[i].one, 1u);
    }
    const RelayRow& r2 = got.relays[2];
    EXPECT_EQ(r2.toAlarm, 5u);
    EXPECT_EQ(r2.toDealarm, 9u);
    EXPECT_EQ(r2.latch, 1);
    EXPECT_EQ(r2.lower, 0u);
    EXPECT_EQ(r2.name, "R2");
    EXPECT_EQ(got.relays[15].name, "R15");
    EXPECT_EQ(got.relays[0].lower, 1u); // unassigned
    EXPECT_EQ(got.relays[0].name, "");
    const LoopRow& l3 = got.loops[3];
    EXPECT_EQ(l3.used, 1);
    EXPECT_EQ(l3.meas, 1u);
    EXPECT_EQ(l3.name, "L3 first");
    // In the order of the record: Val_4ma, Val_20ma, Val_Lower, Val_Higher, Val_ICP, Val_OverLoad,
    // as the helper Loop sets them. The second list is what a loop without a cell gets.
    const double assigned[] = {1, 11, 3.5, 20.5, 2, 22};
    const double unassigned[] = {0, 32, 4, 20, 3.5, 24};
    for (int v = 0; v < 6; ++v) {
        EXPECT_EQ(l3.values[v], assigned[v]);
        EXPECT_EQ(got.loops[0].values[v], unassigned[v]);
    }
    EXPECT_EQ(got.loops[0].used, 0);

    // Flags behind the measuring point: 4 channel-use, 4 DC-use, speed byte, 32 bytes.
    ASSERT_EQ(got.blockTails.size(), 4u);
    // Each byte of a group stands for one channel of the module, four to a module. Channel 5 is 5
    // / 4 = module 1, byte 1, and channel 6 is byte 2 there. Channel 17 would be module 4, one
    // past the last.
    const QByteArray m0 = got.blockTails[0];
    EXPECT_EQ(m0.left(4), QByteArray::fromHex("00010000")); // wideband, spectrum, envelope on channel 1
    EXPECT_EQ(m0.mid(4, 4), QByteArray::fromHex("00010000")); // DC on channel 1
    EXPECT_EQ(m0.at(8), 1);                                   // speed input of module 0
    const QByteArray m1 = got.blockTails[1];
    EXPECT_EQ(m1.left(4), QByteArray::fromHex("00010100")); // orbit on 5 and 6
    EXPECT_EQ(m1.mid(4, 4), QByteArray::fromHex("00010100")); // centre line on 5 and 6
    EXPECT_EQ(m1.at(8), 0);
    EXPECT_EQ(got.blockTails[2], QByteArray(41, '\0'));
    EXPECT_EQ(got.blockTails[3], QByteArray(41, '\0'));

    const k6200::MeasItem& spec = unit->Items()[1].Definition;
    EXPECT_EQ(spec.GetExtensionFlag(), 1);
    // The single entry carries the relay that SetUp gave this cell: number 15 and value 7.25.
    ASSERT_EQ(spec.Entries.size(), 1u);
    EXPECT_EQ(spec.Entries[0].U32(0), 13u);
    EXPECT_EQ(spec.Entries[0].I32(4), 15);
    EXPECT_EQ(spec.Entries[0].U8(12), 1);
    EXPECT_EQ(spec.GetExtensionValue(3), 7.25);

    QFile golden(QStringLiteral(PVX_ONLINE_FIXTURES "/cell_config.bin"));
    // Comes before the golden file is opened, so a first one can be made while none exists. The
    // variable holds the path of the file to write. A failed ASSERT above prevents the writing, a
    // failed EXPECT does not.
    if (const QByteArray out = qgetenv("PVX_WRITE_CELL_CONFIG"); !out.isEmpty()) {
        QFile file(QString::fromLocal8Bit(out));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(image);
    }
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << "run fixtures/make_cell_config_golden.sh";
    EXPECT_TRUE(golden.readAll() == image) << "the image differs from " << golden.fileName().toStdString();
}

// The plant as read from its file, the placements from the database: the image
// is the golden one, and the branches are left unloaded after the build. Rows
// removed for the main point: its cells fall back to channel 0.
TEST_F(CellConfig, PlantReadFromItsFileGivesTheExpectedImageAndLeavesItsBranchesUnloaded)
{
    const QString path = db->GetFilePath();
    const int point = machine->GetChildren().front()->ID;
    // The unit was given the database pointer, so it goes first. The tree goes with the database,
    // which is why the point's ID was taken beforehand; machine must not be used from here on.
    unit.reset();
    db.reset();

    // The order matters: the second pass deletes the rows from the file for good, and the first
    // needs them.
    for (const char* name : {"cell_config_read.bin", "cell_config_read_norows.bin"}) {
        // Through string_view the texts are compared, not the pointers.
        const bool withRows = name == std::string_view("cell_config_read.bin");
        SCOPED_TRACE(name);
        if (!withRows) {
            ASSERT_EQ(dbtest::Exec(path, QString("DELETE FROM Tbl_Tree_Sensors WHERE TreeId = %1;").arg(point)),
                      QString());
        }
        auto opened = dbtest::OpenDbFile("Plant", path, &sink);
        ASSERT_TRUE(opened);
        std::vector<CBranch*> branches;
        // A std::function, because the lambda has to call itself for the children.
        std::function<void(I_DB_TreeItem*)> collect = [&](I_DB_TreeItem* item) {
            if (auto* branch = dynamic_cast<CBranch*>(item))
                branches.push_back(branch);
            for (I_DB_TreeItem* child : item->GetChildren())
                collect(child);
        };
        collect(opened->TreeRoot.Get());
        for (CBranch* branch : branches)
            ASSERT_EQ(branch->SensorsLoaded, 0) << branch->Name.toStdString();
        CK2316_Unit read(opened.get(), UnitParams("127.0.0.1"));
        QByteArray image;
        ASSERT_TRUE(read.BuildCellConfig(image));
        for (CBranch* branch : branches)
            EXPECT_EQ(branch->SensorsLoaded, 0) << branch->Name.toStdString();
        const Parsed got = Parse(image);
        ASSERT_TRUE(got.ok);
        ASSERT_EQ(got.entries, 7u);
        ASSERT_EQ(got.blockTails.size(), 4u);
        // Both passes expect the byte of channel 0 to be set, unlike the plant built in memory.
        // The byte of channel 1 is expected only while the rows exist.
        EXPECT_EQ(got.blockTails[0].left(4), QByteArray::fromHex(withRows ? "01010000" : "01000000"));

        const QString file = QStringLiteral(PVX_ONLINE_FIXTURES "/") + QLatin1String(name);
        // Here the variable holds a folder, since each pass writes a file of its own name.
        if (const QByteArray out = qgetenv("PVX_WRITE_CELL_CONFIG_READ"); !out.isEmpty()) {
            QFile written(QString::fromLocal8Bit(out) + QLatin1Char('/') + QLatin1String(name));
            ASSERT_TRUE(written.open(QIODevice::WriteOnly));
            written.write(image);
        }
        QFile golden(file);
        ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << "run fixtures/make_cell_config_golden.sh";
        EXPECT_TRUE(golden.readAll() == image) << "the image differs from " << file.toStdString();
    }
}

TEST_F(CellConfig, DisabledUnitGivesAnEmptyImageAndKeepsItsItems)
{
    QByteArray image;
    ASSERT_TRUE(unit->BuildCellConfig(image));
    CK2316_Unit disabled(db.get(), UnitParams("127.0.0.1", 0));
    disabled.Items() = unit->Items();
    // The image still holds the full configuration of the call before, so the check below shows
    // that a disabled unit empties it and yet reports success.
    ASSERT_TRUE(disabled.BuildCellConfig(image));
    EXPECT_TRUE(image.isEmpty());
    EXPECT_EQ(disabled.Items().size(), 7u);
}

TEST_F(CellConfig, SentSetupAndSavedFileHoldTheSameImage)
{
    UnitSim sim({"--dump", dir.path()});
    ASSERT_TRUE(sim.Ready());
    CK2316_Unit live(db.get(), UnitParams(QString::fromLatin1(sim.Address())));
    live.SetTimeouts(2000, 2000);
    ASSERT_TRUE(live.SendSetup());
    const QString saved = dir.filePath("config.bin");
    ASSERT_TRUE(live.SaveCellConfigFile(saved));
    const QStringList dumps = QDir(dir.path()).entryList({"cmd6_*.bin"});
    ASSERT_EQ(dumps.size(), 1);
    QFile sent(dir.filePath(dumps[0]));
    QFile file(saved);
    ASSERT_TRUE(sent.open(QIODevice::ReadOnly));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Keeps the comparison below from passing on two empty files.
    EXPECT_EQ(Parse(bytes).entries, 7u);
    EXPECT_TRUE(sent.readAll() == bytes);

    // A refused setup is a failure.
    UnitSim refusing({"--status", "6=1"});
    // The switch names command 6, the one dumped above, and gives it the status 1.
    ASSERT_TRUE(refusing.Ready());
    CK2316_Unit refused(db.get(), UnitParams(QString::fromLatin1(refusing.Address())));
    refused.SetTimeouts(2000, 2000);
    EXPECT_FALSE(refused.SendSetup());
    EXPECT_FALSE(live.SaveCellConfigFile(dir.filePath("no such folder/config.bin")));
}

} // namespace
