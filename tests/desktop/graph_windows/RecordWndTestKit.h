#pragma once

// Plants with a KRYL cell and an orbit cell, scripted prompts that answer the
// questions, labels and zoom, and a window that counts its passes: shared by the
// record-window tests.
#include "GraphWndTestKit.h"

#include "common/NumericHelpers.h"
#include "graph/GraphDialogModels.h"
#include "graph/ZoomModel.h"
#include "model/SensorRec.h"

#include <cfloat>
#include <functional>

namespace recordkit {

// A plant with one KRYL cell in mm/s: `records` records of `samples` pairs, the
// lower channel -(2 + r) |sin|, the upper (3 + r) |sin|, 1 ms apart.
class KRYLPlant : public graphkit::OneCellPlant
{
public:
    void Open(const QString& folder, int records, int samples = 400)
    {
        ASSERT_NO_FATAL_FAILURE(OpenRoot(folder));
        auto* point = new CBranch(db.get(), root, kBranchMeasPoint1D);
        point->Name = QStringLiteral("Gear");
        point->Speed_Hz = 25.0;
        root->AddChild(point);
        ASSERT_TRUE(point->SaveToDb());
        cell = new CDataCellKRYL(db.get(), point);
        cell->Name = QStringLiteral("Kryl");
        cell->SetUnit(UnitDesc(UR_MeterPerSec, UP_Milli));
        point->AddChild(cell);
        ASSERT_TRUE(cell->SaveToDb());
        for (int r = 0; r < records; ++r) {
            std::vector<PairItem> items(static_cast<size_t>(samples));
            for (int i = 0; i < samples; ++i) {
                const double s = std::fabs(std::sin(2.0 * M_PI * i / 100.0));
                items[size_t(i)].Value1 = float(-(2.0 + r) * s);
                items[size_t(i)].Value2 = float((3.0 + r) * s);
            }
            DynRecordHeader header;
            header.DataLength = samples;
            header.DataStep = 1.0;
            header.Speed_Hz = 25.0;
            int id = 0;
            ASSERT_TRUE(db->SaveKRYLRecord(cell, id, TimeValueToFileTime(60000.0 * (r + 1)), header, items.data()));
        }
    }
};

// A plant with one orbit cell in µm: probes at 45 and 135 degrees on a shaft
// with unbalance (a 1x ellipse) and a little 2x, `records` records of `samples`
// pairs 0.25 ms apart, the amplitude growing with the record.
class OrbitPlant : public graphkit::OneCellPlant
{
public:
    void Open(const QString& folder, int records, int samples = 1024)
    {
        ASSERT_NO_FATAL_FAILURE(OpenRoot(folder));
        point = new CBranch(db.get(), root, kBranchMeasPoint2D);
        point->Name = QStringLiteral("Shaft");
        point->Speed_Hz = 25.0;
        root->AddChild(point);
        for (int pos : {2, 3}) {
            TreeSensorRec* sensor = point->Sensors.GetPos(pos);
            sensor->SensorId = kSensorIdUser;
            sensor->Angle = pos == 2 ? 45.0 : 135.0;
        }
        ASSERT_TRUE(point->SaveToDb());
        cell = new CDataCellOrbit(db.get(), point);
        cell->Name = QStringLiteral("Orbit");
        cell->SetUnit(UnitDesc(UR_Meter, UP_Micro));
        cell->SetChannel(2, 0);
        cell->SetChannel(3, 1);
        point->AddChild(cell);
        ASSERT_TRUE(cell->SaveToDb());
        for (int r = 0; r < records; ++r) {
            std::vector<PairItem> items(static_cast<size_t>(samples));
            const double a = 40.0 + 10.0 * r;
            for (int i = 0; i < samples; ++i) {
                const double phase = 2.0 * M_PI * 25.0 * i * 0.25e-3;
                items[size_t(i)].Value1 = float(a * std::cos(phase) + 6.0 * std::cos(2.0 * phase));
                items[size_t(i)].Value2 = float(0.6 * a * std::sin(phase + 0.4) + 4.0 * std::sin(2.0 * phase));
            }
            DynRecordHeader header;
            header.DataLength = samples;
            header.DataStep = 0.25;
            header.Speed_Hz = 25.0;
            int id = 0;
            ASSERT_TRUE(db->SaveOrbitRecord(cell, id, TimeValueToFileTime(60000.0 * (r + 1)), header, items.data()));
        }
    }

    CBranch* point = nullptr;
};

// Prompts that answer: questions by `answer`, labels by `labelOk` (recording
// the proposed text and setting `labelText` when given), zoom by running
// `zoom` over the model and then OK or Cancel.
class AnsweringPrompts : public graphkit::ScriptedPrompts
{
public:
    bool AskOkCancel(QWidget*, const QString& caption, const QString& text) override
    {
        questions << caption + QStringLiteral(" | ") + text;
        return answer;
    }
    void ShowWarning(QWidget*, const QString&, const QString& text) override { warnings << text; }
    bool AskLabel(QWidget*, CLabelDlgModel& model) override
    {
        proposedLabels << model.text;
        if (!labelText.isEmpty())
            model.text = labelText;
        return labelOk;
    }
    bool AskZoom(QWidget*, CZoomDlgModel& model) override
    {
        ++zooms;
        for (int i = 0; i < model.GetPageCount(); ++i)
            zoomPages << model.GetPage(i)->GetName();
        if (zoom)
            zoom(model);
        if (!zoomOk)
            return false;
        return model.Ok(nullptr) == CZoomDlgModel::Result::Accepted;
    }

    bool answer = true;
    bool labelOk = true;
    QString labelText;
    bool zoomOk = true;
    std::function<void(CZoomDlgModel&)> zoom;
    int zooms = 0;
    QStringList questions;
    QStringList warnings;
    QStringList proposedLabels;
    QStringList zoomPages;
};

// Key states of the key-state hook for the scope.
class KeysDown
{
public:
    KeysDown(bool shift, bool ctrl)
    {
        SetKeyStateHook([shift, ctrl](ModifierKey key) {
            return key == ModifierKey::Shift ? shift : key == ModifierKey::Ctrl ? ctrl : false;
        });
    }
    ~KeysDown() { SetKeyStateHook(nullptr); }
};

template <class W>
using Counted = graphkit::Counted<W>;

// Runs a pass to its end and delivers the queued messages.
template <class W>
bool RunPass(W* window, const std::function<void()>& act)
{
    const int before = window->passes.Passes();
    act();
    const bool done = window->passes.WaitFor(before + 1);
    QCoreApplication::processEvents();
    return done;
}

// The fixture of a record window's tests: a plant of three records, the page
// and the windows of kind W made on it. The kind's SetUp sets its settings and
// then calls OpenPlant.
template <class W, class Plant>
class WindowTest : public testing::Test
{
protected:
    using Wnd = Counted<W>;

    void OpenPlant()
    {
        ASSERT_TRUE(tmp.isValid());
        SetUserDisplayUnits(UserDisplayUnits());
        page.show();
        ASSERT_NO_FATAL_FAILURE(plant.Open(tmp.path(), 3));
    }
    // load: the first pass is waited for (a view that draws no frame never finishes it).
    Wnd* Make(int view, QSize size = QSize(808, 630), bool load = true)
    {
        auto window = std::make_unique<Wnd>(plant.NewParams(view), plant.db.get(), &page);
        window->setGeometry(QRect(QPoint(10, 10), size));
        window->show();
        windows.push_back(std::move(window));
        Wnd* w = windows.back().get();
        if (load) {
            EXPECT_TRUE(RunPass(w, [w] { w->RestartLoad(); }));
            EXPECT_TRUE(graphkit::SettleIdle(*w, w->passes)) << "the worker stays busy";
        } else
            w->RestartLoad();
        return w;
    }
    bool Pass(Wnd* w, const std::function<void()>& act) { return RunPass(w, act); }
    // Tab and Space reaching the kind's own key handler go to the page and the
    // plant tree and leave no canvas behind in the context.
    void ExpectFocusKeys(Wnd* w, IGraph* canvas)
    {
        const std::pair<int, const char*> cases[] = {{Qt::Key_Tab, "focusNext"}, {Qt::Key_Space, "plantTree"}};
        for (const auto& [key, logged] : cases) {
            page.log.clear();
            w->OnGraphKey(key, 1, 0, canvas);
            EXPECT_EQ(page.log, std::vector<std::string>{logged}) << key;
            EXPECT_EQ(w->Context().Canvas(), nullptr) << key;
        }
    }

    QTemporaryDir tmp;
    Plant plant;
    graphkit::FakePage page;
    graphkit::RightScope right{true};
    std::vector<std::unique_ptr<Wnd>> windows;
};

} // namespace recordkit
