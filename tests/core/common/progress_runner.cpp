/*
 * Runs tasks through CProgress with a headless runner and drives ProgressRun by hand. A task
 * receives a ProgressState whose owner is the object it works for; the texts and percentages it
 * reports through that object reach the recorder's sink as lines. RunTask returns after the task
 * has ended, so the tests read results straight away. The runner is set for the whole class, so
 * the fixture removes it after each test.
 */
#include "common/Progress.h"

#include <gtest/gtest.h>

#include <future>
#include <vector>

namespace {

// The owner of the tasks below: what a task did and what it failed with.
struct Job : CProgress
{
    std::vector<QString> steps;
    int result = 0;
    QString error;
    bool nestedRan = false;
};

std::uint32_t CountTask(ProgressState* state)
{
    // The cast is valid because the tests pass a Job pointer as owner; any other type there would
    // be misread.
    auto* job = static_cast<Job*>(state->owner);
    const int n = static_cast<int>(state->parameter);
    for (int i = 1; i <= n; ++i) {
        job->FormatProgressText(QString("step %1").arg(i));
        // 100.0 comes first so that the division is not done in integers: step 1 of 3 gives
        // 33.3333.
        job->SetProgress(100.0 * i / n);
    }
    job->result = n * 10;
    return 0;
}

std::uint32_t FailingTask(ProgressState* state)
{
    auto* job = static_cast<Job*>(state->owner);
    job->FormatProgressText("opening");
    // The test reads the failure from the owner, not from the returned 7.
    job->error = "cannot open";
    return 7;
}

std::uint32_t NestingTask(ProgressState* state)
{
    auto* job = static_cast<Job*>(state->owner);
    // The job is still busy with the outer task, so this call must return without running the
    // lambda.
    job->RunTask([](ProgressState* inner) -> std::uint32_t {
        static_cast<Job*>(inner->owner)->nestedRan = true;
        return 0;
    }, job, "inner");
    return 0;
}

struct Recorder
{
    std::mutex mutex;
    std::vector<QString> lines;
    HeadlessInfoWnd::Sink Sink()
    {
        return [this](const HeadlessInfoWnd::Report& r) {
            // Reports can come from a task's thread, so the lock guards the lines. The sink keeps
            // a pointer to this recorder, which must outlive it.
            std::lock_guard<std::mutex> lock(mutex);
            switch (r.kind) {
            case HeadlessInfoWnd::Report::Text: lines.push_back("text " + r.text); break;
            case HeadlessInfoWnd::Report::Progress: lines.push_back(QString("percent %1").arg(r.percent)); break;
            case HeadlessInfoWnd::Report::Caption: lines.push_back("caption " + r.text); break;
            }
        };
    }
};

class ProgressRunnerTest : public ::testing::Test
{
protected:
    Recorder recorder;
    // Declared after the recorder and therefore destroyed before it, so the sink never points to a
    // dead recorder.
    HeadlessProgressRunner runner{recorder.Sink()};
    void SetUp() override { CProgress::SetRunner(&runner); }
    void TearDown() override { CProgress::SetRunner(nullptr); }
};

} // namespace

TEST(ProgressRun, WorkerStartsOnlyWhenStartedAndIsPolledUntilItEnds)
{
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    // Static, so the lambda below can use it without a capture. It is reset because the test may
    // run more than once in a process.
    static std::atomic<int> calls{0};
    calls = 0;
    // Carries the future to the worker through the owner pointer.
    struct Gate { std::shared_future<void> f; } g{gate};
    ProgressState task;
    task.owner = &g;
    task.routine = [](ProgressState* s) -> std::uint32_t {
        ++calls;
        static_cast<Gate*>(s->owner)->f.wait();
        return 3;
    };
    ProgressRun run(task);
    // Nothing runs before the start timer fired: the window is painted first.
    EXPECT_FALSE(run.IsStarted());
    EXPECT_EQ(calls.load(), 0);
    EXPECT_FALSE(run.Poll());
    ASSERT_TRUE(run.Start());
    EXPECT_FALSE(run.Start());
    // The worker is held at the gate, so the run cannot have ended yet.
    EXPECT_FALSE(run.Poll());
    // Must come before the wait, which would otherwise run into its timeout.
    release.set_value();
    EXPECT_TRUE(run.WaitEnded(std::chrono::seconds(30)));
    EXPECT_TRUE(run.Poll());
    // One call shows that the refused second Start launched nothing.
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(run.ExitCode(), 3u);
}

TEST(ProgressRun, TaskWithoutRoutineEndsAtOnce)
{
    ProgressRun run(ProgressState{});
    // Start fails, yet Poll reports the end, so a loop that polls until then does not hang.
    EXPECT_FALSE(run.Start());
    EXPECT_TRUE(run.Poll());
}

TEST_F(ProgressRunnerTest, ResultAndReportsArriveInOrder)
{
    Job job;
    job.RunTask(&CountTask, &job, "Counting", 3);
    EXPECT_EQ(job.result, 30);
    // QString writes a double with six significant digits by default, hence 33.3333.
    const std::vector<QString> expected = {"caption Counting", "text step 1", "percent 33.3333",
                                           "text step 2", "percent 66.6667", "text step 3", "percent 100"};
    EXPECT_EQ(recorder.lines, expected);
    EXPECT_FALSE(job.IsRunning());
    EXPECT_EQ(job.GetInfoWnd(), nullptr);
}

TEST_F(ProgressRunnerTest, FailingTaskEndsAndLeavesItsErrorWithTheOwner)
{
    Job job;
    job.RunTask(&FailingTask, &job, "Open");
    EXPECT_EQ(job.error, "cannot open");
    EXPECT_FALSE(job.IsRunning());
    // The object is idle again and runs the next task.
    job.RunTask(&CountTask, &job, "Again", 1);
    EXPECT_EQ(job.result, 10);
}

TEST_F(ProgressRunnerTest, TaskStartedWhileOneRunsIsIgnored)
{
    Job job;
    job.RunTask(&NestingTask, &job, "Outer");
    EXPECT_FALSE(job.nestedRan);
    // The ignored task does not even send its caption.
    EXPECT_EQ(recorder.lines, std::vector<QString>{"caption Outer"});
}

TEST_F(ProgressRunnerTest, ReportsWithoutRunningTaskAndOverlongTexts)
{
    Job job;
    // With no task running, reports are dropped instead of being kept for the next one.
    job.FormatProgressText("nobody listens");
    job.SetProgress(50.0);
    EXPECT_TRUE(recorder.lines.empty());

    job.RunTask([](ProgressState* s) -> std::uint32_t {
        static_cast<Job*>(s->owner)->FormatProgressText(QString(600, QChar('x')));
        return 0;
    }, &job, "Long");
    // Stops the test here on a wrong count, since the next line indexes the second entry.
    ASSERT_EQ(recorder.lines.size(), 2u);
    // The 600 characters are cut to the limit; the 5 is the length of the recorder's "text "
    // prefix.
    EXPECT_EQ(recorder.lines[1].size(), 5 + CProgress::kMaxTextLength);
}
