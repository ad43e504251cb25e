/*
 * Gives each test its own SQLite plant in a temporary folder, with one saved spectrum cell and
 * graph parameters that show it. A test adds cells and stores spectra, then makes a buffer over
 * the same database and parameters and reads its lines. The user settings, the right check and the
 * warning function are shared by the whole process, so set-up fixes them and tear-down puts them
 * back or removes them.
 */
#pragma once

// A real SQLite plant with spectrum cells and stored spectra for the tests of
// the spectrum lines and buffer.

#include "support/DbTestSupport.h"

#include "calc/DataRights.h"
#include "lines/BufferSpec.h"
#include "lines/RecSpec.h"
#include "db/DbSqlite.h"
#include "model/Branch.h"
#include "model/DataCellDynamic.h"
#include "model/GraphView.h"
#include "model/dbinterface/GraphParams.h"
#include "model/dbinterface/PackedFloat.h"
#include "settings/UserAccounts.h"
#include "settings/UserGlobalSettings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <memory>
#include <vector>

namespace spectest {

inline constexpr double kNoValue = std::numeric_limits<double>::max();

struct StoredSpectrum
{
    double timeMs = 1000.0;
    std::vector<float> lines;
    // When not empty it needs at least as many entries as lines, because Store reads phases by the
    // line index.
    std::vector<float> phases; // empty: no phase
    double speedHz = 0.0;
    float firstLine = 0.0f;
    double step = 1.0;
    int window = 0;
};

inline bool g_grantWrite = true;
inline int g_rightAsked = 0;
// Installed as a plain function pointer, so its answer and its call counter live in globals that
// SetUp must reset for each test.
inline bool AskRight(RightRequest)
{
    ++g_rightAsked;
    return g_grantWrite;
}

// root (plain) > machine > measuring point > spectrum cell "S1" in m/s^2; the
// graph shows S1 in m/s^2 with the x axis in Hz.
class SpecPlant : public testing::Test
{
protected:
    void SetUp() override
    {
        // Taken before anything can fail: GoogleTest runs TearDown even after a fatal failure in
        // SetUp, and TearDown writes these values back.
        saved = GetUserSettings();
        GetUserSettings().DispTimeIntSize = -1;
        GetUserSettings().DispTimeIntType = 0;
        GetUserSettings().OrderType = 1;
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(dbtest::UseTestFolders(tmp.path()));
        path = tmp.path() + QStringLiteral("/Plant.wqd");
        db = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), &sink);
        ASSERT_TRUE(dbtest::CreateAndOpen(*db, path));
        db->Route_Format = 1;
        root = new CBranch(db.get(), nullptr, kBranchPlain);
        root->Name = QStringLiteral("Plant");
        ASSERT_TRUE(db->SaveTreeItem(root));
        machine = new CBranch(db.get(), root, kBranchMachine);
        machine->Name = QStringLiteral("Pump");
        root->AddChild(machine);
        ASSERT_TRUE(machine->SaveToDb());
        point = new CBranch(db.get(), machine, kBranchMeasPoint1D);
        point->Name = QStringLiteral("Bearing");
        machine->AddChild(point);
        ASSERT_TRUE(point->SaveToDb());
        // Needs point and fills params, so it comes after both branches; the id read next exists
        // because AddCell has saved the cell.
        cell = AddCell(QStringLiteral("S1"));
        params.ActiveCell = cell->ID;
        params.ViewParams.ViewUnit = UnitDesc(UR_MeterPerSec2, UP_None);
        params.ViewParams.AxeXUnit = 1;
        g_grantWrite = true;
        g_rightAsked = 0;
        SetWriteRightCheck(&AskRight);
        // The function captures this fixture, so it must be removed before the fixture is
        // destroyed.
        SetRightWarningFunction([this](const QString& text, const QString&) { warnings << text; });
    }
    void TearDown() override
    {
        SetWriteRightCheck(nullptr);
        SetRightWarningFunction(nullptr);
        // The buffer holds a pointer to the database and goes first; the database then closes
        // before its folders are cleared.
        buffer.reset();
        db.reset();
        dbtest::ClearTestFolders();
        GetUserSettings().DispTimeIntSize = saved.DispTimeIntSize;
        GetUserSettings().DispTimeIntType = saved.DispTimeIntType;
        GetUserSettings().OrderType = saved.OrderType;
        GetUserSettings().WaterfallMaxGraphCnt = saved.WaterfallMaxGraphCnt;
        GetUserSettings().StackedGraphCnt = saved.StackedGraphCnt;
    }

    CDataCellSpec* AddCell(const QString& name, CBranch* parent = nullptr)
    {
        auto* made = dbtest::AddSavedCell<CDataCellSpec>(db.get(), parent ? parent : point, name);
        // The helper saved the cell without this unit, hence the second save.
        made->SetUnit(UnitDesc(UR_MeterPerSec2, UP_None));
        EXPECT_TRUE(made->SaveToDb());
        // Every cell made here also joins the graph, so buffers made from params cover it.
        params.Cells.AddNew()->DataCellId = made->ID;
        return made;
    }

    // Returns the id of the new record. Without phases each line becomes a single value; with
    // them, lines[i] and phases[i] are paired and the header type is switched to match.
    int Store(CDataCellDynamic* target, const StoredSpectrum& spectrum)
    {
        DynRecordHeader header;
        header.DataLength = int(spectrum.lines.size());
        header.DataStep = spectrum.step;
        header.FirstLineFreq = spectrum.firstLine;
        header.Speed_Hz = spectrum.speedHz;
        header.FFTWindow = spectrum.window;
        int id = 0;
        const FILETIME time = TimeValueToFileTime(spectrum.timeMs);
        if (spectrum.phases.empty()) {
            std::vector<ValueItem> items;
            for (float line : spectrum.lines)
                items.push_back(ValueItem{line, 0});
            // EXPECT is used because GoogleTest's ASSERT macros cannot be used in a function that
            // returns a value; a failed save is reported and the code runs on.
            EXPECT_TRUE(db->SaveSpectrumRecord(target, id, time, header, items.data()));
        } else {
            header.Type = DynRecordHeader::kTypePhase;
            std::vector<PairItem> items;
            for (size_t i = 0; i < spectrum.lines.size(); ++i)
                items.push_back(PairItem{spectrum.lines[i], spectrum.phases[i], 0});
            EXPECT_TRUE(db->SaveSpectrumRecordEx(target, id, time, header, items.data()));
        }
        // Speeds stored through the speed members (the writer keeps them 0).
        EXPECT_TRUE(target->SetRecordSpeedParams(id, DynRecordSpeedParams{spectrum.speedHz, 0.0f, 0.0f, 0}));
        return id;
    }

    // A second call destroys the earlier buffer, so references and lines taken from that one
    // become invalid.
    CBuffer_Spec& MakeBuffer(IMovable* cursor = nullptr)
    {
        buffer = std::make_unique<CBuffer_Spec>(db.get(), &params, &cancel, cursor);
        return *buffer;
    }

    CProviderSpecAmplitude* CurrentAmplitude()
    {
        // Stays null if the call fails without setting it, and the failed EXPECT does not stop the
        // test.
        CProviderSpecAmplitude* line = nullptr;
        EXPECT_TRUE(buffer->GetCurrentAmplitudeLine(line));
        return line;
    }

    cUserGlobalSettings saved;
    QTemporaryDir tmp;
    QString path;
    dbtest::RecordingSink sink;
    std::unique_ptr<DB_SQLite> db;
    CBranch* root = nullptr;
    CBranch* machine = nullptr;
    CBranch* point = nullptr;
    CDataCellSpec* cell = nullptr;
    GraphParams params;
    std::atomic<int32_t> cancel{0};
    // Declared after db, params and cancel, whose addresses it is given, so it is also destroyed
    // before them.
    std::unique_ptr<CBuffer_Spec> buffer;
    QStringList warnings;
};

} // namespace spectest
