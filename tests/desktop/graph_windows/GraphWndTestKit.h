#pragma once

// Recording fakes of the page, the document and the prompts, a recording
// window and a plant with a time cell, shared by the graph-window tests.
#include "support/DbTestSupport.h"

#include "calc/DataRights.h"
#include "common/Units.h"
#include "db/DbSqlite.h"
#include "graph/GraphPagePorts.h"
#include "graph_windows/GraphPrompts.h"
#include "graph_windows/GraphWnd.h"
#include "model/Branch.h"
#include "model/DataCellDynamic.h"
#include "model/dbinterface/GraphParams.h"
#include "model/dbinterface/PackedFloat.h"
#include "settings/UserAccounts.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace graphkit {

// The page and its document in one widget: every call is logged in order.
class FakePage : public QWidget, public IGraphPage, public IGraphDocument
{
public:
    FakePage() { resize(800, 600); }

    bool BroadcastTime(double time, IGraphWnd* sender) override
    {
        Log("broadcastTime");
        times.push_back(time);
        return sender != nullptr;
    }
    bool BroadcastCursor(double, IGraphWnd* sender) override
    {
        Log("broadcastCursor");
        return sender != nullptr;
    }
    void FocusNextWindow(IGraphWnd*) override { Log("focusNext"); }
    void RemoveWindow(IGraphWnd*) override { Log("remove"); }
    void ChangeZOrder(IGraphWnd*, int mode) override { Log("zorder" + std::to_string(mode)); }
    void BringItemsToTop() override { Log("restack"); }
    void StoreRelativeRect(IGraphWnd*) override { Log("store"); }
    void UpdateAlarmIcon() override { Log("alarmIcon"); }
    QWidget* GetPlacedWidget(IGraphWnd*) override { return nullptr; }

    void ShowGraphInDataList(IGraphWnd* window) override
    {
        Log("showGraph");
        bound = window;
    }
    IGraphWnd* GetDataListGraph() override { return bound; }
    void UnbindDataList() override
    {
        Log("unbind");
        bound = nullptr;
    }
    void SelectDataListRow(double time) override
    {
        Log("selectRow");
        rowTimes.push_back(time);
    }
    void RefreshDataList() override { Log("refreshList"); }
    void FocusPlantTree() override { Log("plantTree"); }
    void RefreshGraphRibbonItems() override { Log("ribbonItems"); }
    void ActivateGraphRibbonCategory() override { Log("ribbonGraph"); }
    void UpdateAlarmIcons() override { Log("alarmIcons"); }
    void RecalcTreeSeverity() override { Log("severity"); }

    void Log(const std::string& entry) { log.push_back(entry); }
    bool Logged(const std::string& entry) const
    {
        return std::find(log.begin(), log.end(), entry) != log.end();
    }

    std::vector<std::string> log;
    std::vector<double> times;
    std::vector<double> rowTimes;
    IGraphWnd* bound = nullptr;
};

// Scripted answers of the prompts; the messages shown are kept.
class ScriptedPrompts : public IGraphPrompts
{
public:
    ScriptedPrompts() { SetGraphPrompts(this); }
    ~ScriptedPrompts() override { SetGraphPrompts(nullptr); }

    void ShowMessage(QWidget*, const QString& text) override { messages << text; }
    bool AskSaveFileName(QWidget*, const QString& proposedName, const QString& suffixText, const QString&,
                         QString& path) override
    {
        proposed = proposedName;
        suffix = suffixText;
        if (!saveOk)
            return false;
        path = savePath;
        return true;
    }
    std::unique_ptr<QPrinter> AskPrinter(QWidget*) override
    {
        ++printerAsks;
        return std::move(printer);
    }
    bool AskLabel(QWidget*, CLabelDlgModel&) override { return false; }
    bool AskUnit(QWidget*, const std::vector<UnitDesc>&, const UnitDesc&, const UnitDesc&, UnitDesc& result) override
    {
        result = unit;
        return unitOk;
    }
    bool AskZoom(QWidget*, CZoomDlgModel&) override { return false; }
    bool AskOneValue(QWidget*, const QString&, const QString&, QString&) override { return false; }

    bool saveOk = true;
    QString savePath;
    QString proposed;
    QString suffix;
    QStringList messages;
    std::unique_ptr<QPrinter> printer; // none: the print dialog is cancelled
    int printerAsks = 0;
    UnitDesc unit;
    bool unitOk = false;
};

// The write right as a test decides.
inline bool& GrantRight()
{
    static bool grant = true;
    return grant;
}
inline bool CheckRight(RightRequest) { return GrantRight(); }

class RightScope
{
public:
    explicit RightScope(bool grant)
    {
        GrantRight() = grant;
        SetWriteRightCheck(&CheckRight);
    }
    ~RightScope() { SetWriteRightCheck(nullptr); }
};

// Waits (on a condition, not a sleep) until the worker has finished n passes.
class PassLatch
{
public:
    void Done()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_passes;
        m_changed.notify_all();
    }
    bool WaitFor(int passes, std::chrono::milliseconds limit = std::chrono::seconds(30))
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return m_passes >= passes; });
    }
    int Passes()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_passes;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_passes = 0;
};

// After a window's first pass: waits until a whole round of events leaves its
// worker idle with no new pass. The first show may ask for one more pass (its
// size), and that request can still be queued when the worker first goes idle;
// a test that starts then finds its scales overwritten, or not yet made, by it.
template <class W>
bool SettleIdle(W& window, PassLatch& passes)
{
    QElapsedTimer clock;
    clock.start();
    int idlePasses = -1;
    while (clock.elapsed() < 30000) {
        QCoreApplication::processEvents();
        const int done = passes.Passes();
        const bool idle = window.GetState() == 1;
        if (idle && done == idlePasses)
            return true;
        idlePasses = idle ? done : -1;
        std::this_thread::yield();
    }
    return false;
}

// The database and the plant root "Plant" every test plant starts from.
class PlantRoot
{
public:
    dbtest::RecordingSink sink;
    std::unique_ptr<DB_SQLite> db;
    CBranch* root = nullptr;

protected:
    void OpenRoot(const QString& folder)
    {
        ASSERT_TRUE(dbtest::UseTestFolders(folder));
        db = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), &sink);
        ASSERT_TRUE(dbtest::CreateAndOpen(*db, folder + QStringLiteral("/Plant.wqd")));
        db->Route_Format = 1;
        root = new CBranch(db.get(), nullptr, kBranchPlain);
        root->Name = QStringLiteral("Plant");
        ASSERT_TRUE(db->SaveTreeItem(root));
    }
};

// A plant root with one record cell; its graph parameters are owned by the caller.
class OneCellPlant : public PlantRoot
{
public:
    GraphParams* NewParams(int viewType) const
    {
        auto* params = new GraphParams;
        params->AddCell(cell);
        params->ViewParams.ViewType = viewType;
        return params;
    }

    CDataCellDynamic* cell = nullptr;
};

// A plant with one time cell in mm/s holding `records` waveforms of a sine of
// amplitude 4 (+ record number), `samples` samples 1/2048 s apart.
class TimePlant : public OneCellPlant
{
public:
    void Open(const QString& folder, int records, int samples = 1024, int kind = DCK_Time)
    {
        ASSERT_NO_FATAL_FAILURE(OpenRoot(folder));
        auto* point = new CBranch(db.get(), root, kBranchMeasPoint1D);
        point->Name = QStringLiteral("Fan");
        point->Speed_Hz = 25.0;
        root->AddChild(point);
        ASSERT_TRUE(point->SaveToDb());
        if (kind == DCK_EnvTime)
            cell = new CDataCellEnvTime(db.get(), point);
        else
            cell = new CDataCellTime(db.get(), point);
        cell->Name = QStringLiteral("Wave");
        cell->SetUnit(UnitDesc(UR_MeterPerSec, UP_Milli));
        point->AddChild(cell);
        ASSERT_TRUE(cell->SaveToDb());
        for (int r = 0; r < records; ++r) {
            std::vector<ValueItem> values(static_cast<size_t>(samples));
            for (int i = 0; i < samples; ++i)
                values[size_t(i)].Value = float((4.0 + r) * std::sin(2.0 * M_PI * 62.5 * i / 2048.0));
            DynRecordHeader header;
            header.DataLength = samples;
            header.DataStep = 1.0 / 2048.0;
            header.Speed_Hz = 25.0;
            int id = 0;
            ASSERT_TRUE(db->SaveTimeRecord(cell, id, TimeValueToFileTime(60000.0 * (r + 1)), header, values.data()));
        }
    }
};

// A window of kind W that counts its finished passes; its worker stops
// before the kind's members go.
template <class W>
class Counted : public W
{
public:
    using W::W;
    using W::OnGraphKey;
    ~Counted() override { this->StopWorker(); }
    void Finish() override
    {
        W::Finish();
        passes.Done();
    }
    PassLatch passes;
};

// The picture on the clipboard after a copy of a client of that size: its
// width; titled, a title band of less than 60 pixels above it, else its height.
inline void ExpectClipboardCopy(QSize client, bool titled, int way)
{
    const QImage copy = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copy.width(), client.width()) << way;
    if (titled) {
        EXPECT_GT(copy.height(), client.height()) << "the title band above the client";
        EXPECT_LT(copy.height(), client.height() + 60);
    } else {
        EXPECT_EQ(copy.height(), client.height()) << way;
    }
}

// A picture to look at, written to PVX_RENDER_DIR when that is set.
inline void SaveRender(const QImage& image, const QString& name)
{
    const QByteArray dir = qgetenv("PVX_RENDER_DIR");
    if (!dir.isEmpty())
        image.save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
}

} // namespace graphkit
