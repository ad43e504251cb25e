#pragma once

// A plant of speed-domain cells in a SQLite database, shared by the
// speed-domain window tests: a two-probe point under the database's tree root
// with cells that hold a machine run-up through a resonance.
#include "GraphWndTestKit.h"

#include "common/TimeValue.h"
#include "graph/GraphDialogModels.h"
#include "graph/ZoomModel.h"
#include "model/DataCellStatic.h"
#include "model/dbinterface/StatValue.h"
#include "settings/UserGlobalSettings.h"

#include <cmath>
#include <functional>
#include <vector>

namespace speedkit {

inline constexpr double kRunStart = 86400000.0; // 2000-01-02 00:00
inline constexpr double kStepMs = 1000.0;
inline constexpr double kResonanceHz = 30.0;

// count values 1 s apart from kRunStart + offsetMs; speed rises linearly from
// 5 to 55 Hz; amplitude and phase are the unbalance response of a resonance at
// 30 Hz (damping 0.08) scaled by gain: the phase turns from about 0 to about
// 180 degrees through the resonance. The DC values (gaps) drift with speed.
inline std::vector<StatValue> RunUp(int count, double gain = 1.0, double offsetMs = 0.0)
{
    std::vector<StatValue> values(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        const double f = count > 1 ? 5.0 + 50.0 * i / (count - 1) : 30.0;
        const double r = f / kResonanceHz;
        const double zeta = 0.08;
        const double amp = gain * 2.0 * r * r / std::sqrt((1 - r * r) * (1 - r * r) + (2 * zeta * r) * (2 * zeta * r));
        const double phase = std::atan2(2 * zeta * r, 1 - r * r);
        StatValue& v = values[size_t(i)];
        v.SetTimeValue(kRunStart + offsetMs + kStepMs * i);
        v.Value = amp * std::cos(phase);
        v.Value2 = amp * std::sin(phase);
        v.Flags = StatValue::kFlagPhasor;
        v.SpeedHz = f;
        v.DcA = 400.0 + 2.0 * f;
        v.DcB = 380.0 + 1.5 * f;
    }
    return values;
}

// The SQLite back end with a switchable view-only state (online databases
// are view-only while their collection runs elsewhere).
class SwitchDb : public DB_SQLite
{
public:
    using DB_SQLite::DB_SQLite;
    bool IsViewOnly() override { return viewOnly; }
    bool viewOnly = false;
};

// The scripted prompts with the questions, warnings, label and zoom dialogs
// the speed-domain windows put: each answer as the test sets it, each
// question and warning kept. The zoom answer may edit the model first.
class SpeedPrompts : public graphkit::ScriptedPrompts
{
public:
    bool AskOkCancel(QWidget*, const QString& caption, const QString& text) override
    {
        questions << caption + QStringLiteral("|") + text;
        return okCancel;
    }
    void ShowWarning(QWidget*, const QString&, const QString& text) override { warnings << text; }
    bool AskLabel(QWidget*, CLabelDlgModel& model) override
    {
        labelAsked << model.text;
        if (!labelOk)
            return false;
        if (!labelText.isNull())
            model.text = labelText;
        model.linkToValue = labelLink;
        return true;
    }
    bool AskZoom(QWidget*, CZoomDlgModel& model) override
    {
        ++zoomAsked;
        zoomPages.clear();
        for (int i = 0; i < model.GetPageCount(); ++i)
            zoomPages << model.GetPage(i)->GetName();
        if (zoomEdit)
            zoomEdit(model);
        return zoomOk && model.Ok(nullptr) == CZoomDlgModel::Result::Accepted;
    }

    bool okCancel = true;
    QStringList questions;
    QStringList warnings;
    bool labelOk = true;
    QString labelText;
    int labelLink = 1;
    QStringList labelAsked;
    bool zoomOk = true;
    int zoomAsked = 0;
    QStringList zoomPages;
    std::function<void(CZoomDlgModel&)> zoomEdit;
};

class SpeedPlant
{
public:
    ~SpeedPlant()
    {
        if (db)
            db->TreeRoot.Reset(nullptr);
    }

    void Open(const QString& folder)
    {
        ASSERT_TRUE(dbtest::UseTestFolders(folder));
        db = std::make_unique<SwitchDb>(QStringLiteral("Plant"), &sink);
        ASSERT_TRUE(dbtest::CreateAndOpen(*db, folder + QStringLiteral("/Plant.wqd")));
        db->Route_Format = 1;
        root = new CBranch(db.get(), nullptr, kBranchPlain);
        root->Name = QStringLiteral("Plant");
        ASSERT_TRUE(db->SaveTreeItem(root));
        // Saving a root branch may make it the database's tree root already.
        if (db->TreeRoot.Get() != root)
            db->TreeRoot.Reset(root);
        point = new CBranch(db.get(), root, kBranchMeasPoint2D);
        point->Name = QStringLiteral("Shaft");
        root->AddChild(point);
        ASSERT_TRUE(point->SaveToDb());
        cUserGlobalSettings& settings = GetUserSettings();
        settings.PhaseType = 1;
        settings.DisplayUserLabel = 0;
        settings.Speed = UnitDesc(UR_RPM, UP_None);
    }

    // A cell of that class in µm with count run-up values (none for 0).
    template <class Cell = CDataCellAPS>
    Cell* Add(const QString& name, int count, double gain = 1.0, double offsetMs = 0.0)
    {
        auto* cell = new Cell(db.get(), point);
        cell->Name = name;
        cell->SetUnit(UnitDesc(UR_Meter, UP_Micro));
        point->AddChild(cell);
        EXPECT_TRUE(cell->SaveToDb());
        if (count > 0) {
            std::vector<StatValue> values = RunUp(count, gain, offsetMs);
            int n = count;
            EXPECT_TRUE(db->SaveStatValues(cell, values.data(), n, nullptr, 0.0, 100.0));
        }
        return cell;
    }

    // Graph parameters of the cells, owned by the caller.
    static GraphParams* NewParams(const std::vector<CDataCell*>& cells, int viewType)
    {
        auto* params = new GraphParams;
        for (CDataCell* cell : cells)
            params->AddCell(cell);
        params->ViewParams.ViewType = viewType;
        return params;
    }

    dbtest::RecordingSink sink;
    std::unique_ptr<SwitchDb> db;
    CBranch* root = nullptr;
    CBranch* point = nullptr;
};

} // namespace speedkit
