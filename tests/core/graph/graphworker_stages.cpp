#include "graph/GraphWorker.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// A window stand-in whose stage operations record their calls. A stage can be made
// to hold until the test opens its gate, or until the worker's cancel flag is set
// (as a canvas leaves a long loop when it reads the flag).
class RecordingWorker : public IGraphThread
{
public:
    // UntilGate sleeps on the condition variable until OpenGate; UntilCancel polls the cancel
    // flag, so something must cancel the pass or the stage never returns.
    enum class Hold { None, UntilGate, UntilCancel };

    // The worker thread calls stages that use this class's mutex and log, so it has to end before
    // those members are destroyed; the base destructor would run too late for that.
    ~RecordingWorker() override { StopWorker(); }

    // Holds one operation at a time: a second call replaces the first. Set it before Request, or
    // the stage may already have passed.
    void HoldIn(const std::string& op, Hold hold)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_holdOp = op;
        m_hold = hold;
    }
    void OpenGate()
    {
        {
            // Changing the gate under the mutex keeps the waiting stage from missing the wake-up
            // between its check and its sleep. The gate is not closed again, so a later UntilGate
            // hold passes straight through.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_gateOpen = true;
        }
        m_changed.notify_all();
    }
    // Any name other than the three compared here sets the result of RenderData.
    void SetResult(const std::string& op, bool result)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        (op == "Load" ? m_load : op == "CalcScales" ? m_calcScales : op == "RenderFrames" ? m_renderFrames : m_renderData) = result;
    }

    // Waits until the log holds at least count entries; false after a generous
    // safety limit so that a broken worker fails the test instead of hanging it.
    bool WaitForCount(size_t count)
    {
        // Entries are counted since the last TakeLog, and if enough are there already the wait
        // returns at once.
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_log.size() >= count; });
    }
    Log TakeLog()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Log log;
        // The swap empties the member, so the next WaitForCount counts from zero again.
        log.swap(m_log);
        return log;
    }
    bool SawCancelFlag() const { return m_sawCancel.load(); }

    void Update(int now) override { Record(now ? "Update(1)" : "Update(0)"); }
    bool Load() override { return Record("Load", m_load); }
    bool Compute() override { return Record("Compute", true); }
    bool CreateCanvases() override { return Record("CreateCanvases", true); }
    bool PrepareMode() override { return Record("PrepareMode", true); }
    bool CalcScales() override { return Record("CalcScales", m_calcScales); }
    void PostScalesReady() override
    {
        // Logged before the base call, so seeing this entry does not prove that the base call has
        // returned.
        Record("PostScalesReady");
        IGraphThread::PostScalesReady();
    }
    void PostDataReady() override
    {
        Record("PostDataReady");
        IGraphThread::PostDataReady();
    }
    bool RenderFrames() override { return Record("RenderFrames", m_renderFrames); }
    bool RenderData() override { return Record("RenderData", m_renderData); }
    void Finish() override { Record("Finish"); }

private:
    void Record(const std::string& op) { Record(op, true); }

    // The result comes by reference and is read at the return, under the lock and after any hold.
    // A SetResult made while the stage is held therefore still takes effect.
    bool Record(const std::string& op, const bool& result)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Checked on entry, before a hold: a flag raised during the hold is noticed at the next
        // recorded call, if there is one. Once true, m_sawCancel stays true.
        if (GetCancelFlag()->load() != 0)
            m_sawCancel = true;
        // The entry is logged and announced before the hold starts, so a test that waits for it
        // knows the worker has reached this stage.
        m_log.push_back(op);
        m_changed.notify_all();
        if (op == m_holdOp && m_hold != Hold::None) {
            const Hold hold = m_hold;
            m_hold = Hold::None; // hold only once
            if (hold == Hold::UntilGate) {
                // The wait releases the mutex, which lets the test read the log and open the gate
                // meanwhile.
                m_changed.wait(lock, [this] { return m_gateOpen; });
            } else {
                // The spin must not keep the mutex, or WaitForCount in the test would block. It
                // polls because raising the flag does not notify m_changed.
                lock.unlock();
                while (GetCancelFlag()->load() == 0)
                    std::this_thread::yield();
                lock.lock();
            }
        }
        return result;
    }

    // Guards the log, the hold settings, the gate and the results; m_sawCancel is atomic and is
    // read without it.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    Log m_log;
    std::string m_holdOp;
    Hold m_hold = Hold::None;
    bool m_gateOpen = false;
    bool m_load = true, m_calcScales = true, m_renderFrames = true, m_renderData = true;
    std::atomic<bool> m_sawCancel{false};
};

// Stage 2 is entries 0 and 1, stage 3 is 2 and 3, stage 4 is entry 4, and stage 5 starts at entry
// 5. Tail(kFullPass, n) with these indices gives the log of a pass that starts later.
const Log kFullPass = {"Load",         "Compute",    "CalcScales",    "PostScalesReady",
                       "RenderFrames", "RenderData", "PostDataReady", "Finish",
                       "Update(0)",    "Update(0)"};

// The index must not exceed the log's size.
Log Tail(const Log& log, size_t from)
{
    return Log(log.begin() + static_cast<std::ptrdiff_t>(from), log.end());
}

class GraphWorkerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        worker = std::make_unique<RecordingWorker>();
        receiver = std::make_unique<QObject>();
        // The vector has no lock; its entries are expected to arrive in the test thread, while
        // DeliveredMessages runs the event loop.
        worker->SetReadyTarget(receiver.get(), [this](int message) { messages.push_back(message); });
    }

    // The pass has recorded its last step; Cancel then only waits for the worker to
    // go idle, as no cancel check is left in the pass.
    void FinishPass(size_t entries)
    {
        // A failed ASSERT leaves only this helper, not the test that called it. The count covers
        // one pass if the log was taken before it.
        ASSERT_TRUE(worker->WaitForCount(entries));
        worker->Cancel();
        ASSERT_EQ(worker->GetState(), 1);
    }

    // Returns everything delivered since SetUp, not just what is new.
    std::vector<int> DeliveredMessages()
    {
        QCoreApplication::processEvents();
        return messages;
    }

    std::unique_ptr<RecordingWorker> worker;
    std::unique_ptr<QObject> receiver;
    std::vector<int> messages;
};

TEST_F(GraphWorkerTest, RequestBeforeEnablingIsRefusedThenFirstRequestRunsFromStage2)
{
    EXPECT_FALSE(worker->Request(5));
    EXPECT_EQ(worker->GetState(), 1);
    EXPECT_EQ(worker->GetReachedStage(), 2);

    worker->SetEnabled(true);
    // A pass starts at the lower of the requested and the reached stage: min(5, 2) = 2, hence the
    // full log.
    EXPECT_TRUE(worker->Request(5));
    FinishPass(kFullPass.size());
    EXPECT_EQ(worker->TakeLog(), kFullPass);
    EXPECT_EQ(worker->GetReachedStage(), 6);
    EXPECT_EQ(DeliveredMessages(),
              (std::vector<int>{IGraphThread::kMsgScalesReady, IGraphThread::kMsgDataReady}));

    // After a whole pass a request runs only the stages from the one asked for.
    EXPECT_TRUE(worker->Request(5));
    // Reached is now 6, so min(5, 6) = 5 and the pass logs the last 10 - 5 = 5 entries.
    FinishPass(5);
    EXPECT_EQ(worker->TakeLog(), Tail(kFullPass, 5));
    // FinishPass cancelled after the first pass as well, so a flag left set would have shown up in
    // the second one.
    EXPECT_FALSE(worker->SawCancelFlag());
}

TEST_F(GraphWorkerTest, HigherStageWhileRunningLetsThePassGoOn)
{
    worker->SetEnabled(true);
    worker->HoldIn("CalcScales", RecordingWorker::Hold::UntilGate);
    ASSERT_TRUE(worker->Request(2));
    // Load, Compute and CalcScales are logged, so the worker is held in stage 3 when the next
    // request comes.
    ASSERT_TRUE(worker->WaitForCount(3));
    EXPECT_EQ(worker->GetState(), 3);

    EXPECT_TRUE(worker->Request(5)); // returns at once: no cancel, the pass goes on
    worker->OpenGate();
    FinishPass(kFullPass.size());
    EXPECT_EQ(worker->TakeLog(), kFullPass);
    EXPECT_FALSE(worker->SawCancelFlag());
}

TEST_F(GraphWorkerTest, LowerStageWhileRunningCancelsAndRestartsFromIt)
{
    worker->SetEnabled(true);
    worker->HoldIn("RenderData", RecordingWorker::Hold::UntilCancel);
    ASSERT_TRUE(worker->Request(2));
    ASSERT_TRUE(worker->WaitForCount(6)); // inside RenderData
    EXPECT_EQ(worker->GetState(), 5);

    // Cancels the pass inside stage 5, waits for it, restarts at min(5, 3).
    EXPECT_TRUE(worker->Request(3));
    // The flag must be down again when Request returns, or the restarted pass would be cancelled
    // too.
    EXPECT_EQ(worker->GetCancelFlag()->load(), 0);
    const Log restarted = {"CalcScales", "PostScalesReady", "RenderFrames", "RenderData",
                           "PostDataReady", "Finish", "Update(0)", "Update(0)"};
    // Six entries of the cancelled pass plus eight of the new one: 14.
    FinishPass(6 + restarted.size());
    const Log log = worker->TakeLog();
    EXPECT_EQ(Log(log.begin(), log.begin() + 6), Log(kFullPass.begin(), kFullPass.begin() + 6));
    EXPECT_EQ(Tail(log, 6), restarted);
    // The cancelled pass posted nothing for stage 5.
    EXPECT_EQ(DeliveredMessages(),
              (std::vector<int>{IGraphThread::kMsgScalesReady, IGraphThread::kMsgScalesReady,
                                IGraphThread::kMsgDataReady}));
}

TEST_F(GraphWorkerTest, CancelledLoadRestartsFromStage2EvenForAHigherRequest)
{
    worker->SetEnabled(true);
    worker->HoldIn("Load", RecordingWorker::Hold::UntilCancel);
    ASSERT_TRUE(worker->Request(2));
    ASSERT_TRUE(worker->WaitForCount(1));
    worker->Cancel();
    EXPECT_EQ(worker->GetState(), 1);
    EXPECT_EQ(worker->GetReachedStage(), 2);
    // Load itself returned true; the raised flag alone kept Compute from running.
    EXPECT_EQ(worker->TakeLog(), Log{"Load"});

    EXPECT_TRUE(worker->Request(5));
    FinishPass(kFullPass.size());
    EXPECT_EQ(worker->TakeLog(), kFullPass);
}

TEST_F(GraphWorkerTest, FalseStageResultsStopThePassAndThatStageRunsAgain)
{
    struct Row
    {
        const char* op;
        Log stopped;     // the pass that ends at the false result
        int reached;     // the stage it leaves as reached
        Log afterReset;  // a later Request(5) once the stage succeeds again
    };
    const Row rows[] = {
        {"Load", {"Load"}, 2, kFullPass},
        {"CalcScales", {"Load", "Compute", "CalcScales"}, 3, Tail(kFullPass, 2)},
        {"RenderFrames", {"Load", "Compute", "CalcScales", "PostScalesReady", "RenderFrames"}, 4,
         Tail(kFullPass, 4)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.op);
        // A new worker for each row, since the reached stage would carry over from one row to the
        // next.
        RecordingWorker w;
        w.SetEnabled(true);
        w.SetResult(row.op, false);
        ASSERT_TRUE(w.Request(5));
        ASSERT_TRUE(w.WaitForCount(row.stopped.size()));
        // The last entry is logged before its stage returns, so Cancel is needed to wait until the
        // reached stage is settled.
        w.Cancel();
        EXPECT_EQ(w.TakeLog(), row.stopped);
        EXPECT_EQ(w.GetReachedStage(), row.reached);

        w.SetResult(row.op, true);
        // The restart follows the reached stage: with CalcScales it is min(5, 3) = 3, so eight
        // entries and no second Load.
        ASSERT_TRUE(w.Request(5));
        ASSERT_TRUE(w.WaitForCount(row.afterReset.size()));
        w.Cancel();
        EXPECT_EQ(w.TakeLog(), row.afterReset);
    }
}

// Unlike the earlier stages, a false result here does not end the pass.
TEST_F(GraphWorkerTest, FalseRenderDataStillPostsAndFinishes)
{
    worker->SetEnabled(true);
    worker->SetResult("RenderData", false);
    ASSERT_TRUE(worker->Request(2));
    FinishPass(kFullPass.size());
    EXPECT_EQ(worker->TakeLog(), kFullPass);
    EXPECT_EQ(DeliveredMessages().back(), IGraphThread::kMsgDataReady);
}

TEST_F(GraphWorkerTest, CancelOnAnIdleWorkerReturnsAtOnce)
{
    worker->Cancel();
    EXPECT_EQ(worker->GetCancelFlag()->load(), 0);
    EXPECT_EQ(worker->GetState(), 1);
    EXPECT_TRUE(worker->TakeLog().empty());
}

TEST_F(GraphWorkerTest, StagesBelowTwoAreRefused)
{
    worker->SetEnabled(true);
    for (int stage : {1, 0, -4}) {
        EXPECT_FALSE(worker->Request(stage)) << stage;
        EXPECT_EQ(worker->GetState(), 1);
    }
    // The worker still runs after those.
    ASSERT_TRUE(worker->Request(6));
    FinishPass(kFullPass.size());
    EXPECT_EQ(worker->TakeLog(), kFullPass);
}

TEST_F(GraphWorkerTest, DestroyingDuringAPassCancelsItAndEndsTheThread)
{
    worker->SetEnabled(true);
    worker->HoldIn("Compute", RecordingWorker::Hold::UntilCancel);
    ASSERT_TRUE(worker->Request(2));
    ASSERT_TRUE(worker->WaitForCount(2));
    worker.reset(); // returns only after the worker has left Compute and ended
    // The pass was stopped in stage 2, before either ready message could be posted.
    EXPECT_TRUE(DeliveredMessages().empty());
}

// Set when the thread that last touched it ends: the worker thread marks itself
// in Load, so its end is seen without a look into the class.
struct ThreadEndMark
{
    std::atomic<bool>* ended = nullptr;
    // Runs at the end of each thread that used the mark; the pointer is null unless that thread
    // ran MarkingWorker::Load.
    ~ThreadEndMark()
    {
        if (ended)
            ended->store(true);
    }
};
thread_local ThreadEndMark t_threadEnd;

TEST_F(GraphWorkerTest, DestroyingAnIdleWorkerEndsTheThread)
{
    struct MarkingWorker : RecordingWorker
    {
        explicit MarkingWorker(std::atomic<bool>* ended) : m_ended(ended) {}
        bool Load() override
        {
            t_threadEnd.ended = m_ended;
            return RecordingWorker::Load();
        }
        std::atomic<bool>* m_ended;
    };
    // Declared before the worker, because the ending thread writes to it.
    std::atomic<bool> ended{false};
    auto idle = std::make_unique<MarkingWorker>(&ended);
    idle->SetEnabled(true);
    ASSERT_TRUE(idle->Request(2));
    ASSERT_TRUE(idle->WaitForCount(1));
    // The worker must be idle before the reset: the MarkingWorker part is destroyed before the
    // inherited destructor stops the thread.
    idle->Cancel();
    ASSERT_EQ(idle->GetState(), 1);
    EXPECT_FALSE(ended.load()); // idle, not ended
    idle.reset();
    // Already true when reset returns, so destruction waits for the thread to end.
    EXPECT_TRUE(ended.load());
}

TEST_F(GraphWorkerTest, StoppedWorkerRefusesRequests)
{
    struct Stoppable : RecordingWorker
    {
        using IGraphThread::StopWorker;
    };
    Stoppable w;
    w.SetEnabled(true);
    w.StopWorker();
    // State 0 means stopped, as opposed to 1 for idle.
    EXPECT_EQ(w.GetState(), 0);
    EXPECT_FALSE(w.Request(2));
    w.Cancel(); // returns at once
    w.StopWorker(); // a second stop is harmless
}

TEST_F(GraphWorkerTest, MessagesForADestroyedWindowAreDropped)
{
    worker->SetEnabled(true);
    ASSERT_TRUE(worker->Request(2));
    FinishPass(kFullPass.size());
    // Both messages of the finished pass are still undelivered here, as the event loop has not run
    // yet.
    receiver.reset();
    EXPECT_TRUE(DeliveredMessages().empty());
}

TEST_F(GraphWorkerTest, ReloadGraphWindowsPreparesEnablesAndLoadsEachWindow)
{
    RecordingWorker second;
    const std::vector<RecordingWorker*> windows = {worker.get(), &second};
    ReloadGraphWindows(windows);
    // Twelve entries per window: these two and then the ten of a full pass.
    Log expected = {"PrepareMode", "CreateCanvases"};
    expected.insert(expected.end(), kFullPass.begin(), kFullPass.end());
    for (RecordingWorker* w : windows) {
        EXPECT_TRUE(w->IsEnabled());
        ASSERT_TRUE(w->WaitForCount(expected.size()));
        w->Cancel();
        EXPECT_EQ(w->TakeLog(), expected);
    }
}

} // namespace
