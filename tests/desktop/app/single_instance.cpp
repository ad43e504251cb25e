/*
 * Checks how several starts agree on one running instance and how a later start passes its text to
 * the first. Separate CSingleInstance objects in one process play the separate starts; they meet
 * through the folder and name they are given. Each test works in its own temporary directory, so
 * no lock or socket carries over to another. Receiving needs an event loop on the first instance's
 * thread, so sends run on a second thread while ReceiveWhile runs that loop.
 */
#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

#include <sys/stat.h>

namespace {

// The same name serves in all the tests; the temporary folders are what keeps them apart.
const QString kName = QStringLiteral("PVX_2014_test");

// Runs the event loop until the first instance got a message (or 5 s passed).
QStringList ReceiveWhile(CSingleInstance& first, const std::function<void()>& send)
{
    QStringList received;
    QEventLoop loop;
    // The loop is the context of the connection, so the connection ends when the function returns
    // and later messages cannot reach the local list.
    QObject::connect(&first, &CSingleInstance::MessageReceived, &loop, [&](const QString& text) {
        received << text;
        loop.quit();
    });
    // The send runs on its own thread so that, if it waits for the first instance, it does not
    // block the loop that has to serve it.
    std::unique_ptr<QThread> sender(QThread::create(send));
    sender->start();
    // If no message comes, the loop still ends and the empty list fails the caller's comparison
    // instead of hanging the run.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    // The first message ends the loop while the sender may still be working. A QThread must not be
    // destroyed while it runs, and the send function uses objects of the caller.
    sender->wait();
    return received;
}

TEST(SingleInstance, SecondInstanceFindsTheFirstAndHandsItsFileOver)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString folder = tmp.path() + "/run";
    CSingleInstance first(folder, kName);
    ASSERT_EQ(first.Acquire(), CSingleInstance::Result::First) << first.ErrorText().toStdString();
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: the folder, which Acquire had
    // to create, is open to its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A path with an apostrophe and a space has to arrive unchanged. An empty text counts as a
    // message too and gives a list with one empty entry, not an empty list.
    const QStringList texts = {QStringLiteral("/data/O'Brien plant.wqd"), QString()};
    for (const QString& text : texts) {
        const QStringList got = ReceiveWhile(first, [&]() {
            CSingleInstance second(folder, kName);
            EXPECT_EQ(second.Acquire(), CSingleInstance::Result::Running);
            EXPECT_TRUE(second.SendToRunning(text));
        });
        EXPECT_EQ(got, QStringList{text});
    }

    // Once the first has gone, the next start becomes the first.
    first.Release();
    CSingleInstance next(folder, kName);
    EXPECT_EQ(next.Acquire(), CSingleInstance::Result::First);
}

TEST(SingleInstance, StaleSocketIsTakenOverOnlyWhenNobodyAnswers)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString folder = tmp.path() + "/run";
    ASSERT_TRUE(QDir().mkpath(folder));
    // The same 0700 rights that Acquire gives a folder it makes itself.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // A socket file left behind by an instance that ended without removing it.
    {
        // A plain empty file takes the socket's place: the path exists, but nothing listens behind
        // it.
        QFile leftover(folder + "/" + kName);
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    }
    CSingleInstance first(folder, kName);
    EXPECT_EQ(first.Acquire(), CSingleInstance::Result::First) << first.ErrorText().toStdString();
    CSingleInstance second(folder, kName);
    // The name is now held by a live instance, so the same call that took over the leftover must
    // not take this one.
    EXPECT_EQ(second.Acquire(), CSingleInstance::Result::Running);
}

TEST(SingleInstance, FolderOfSomeoneElseIsRefused)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString folder = tmp.path() + "/run";
    ASSERT_TRUE(QDir().mkpath(folder));
    // Open to everyone and replaced by a link: neither is a private folder.
    ::chmod(QFile::encodeName(folder).constData(), 0777);
    const QString link = tmp.path() + "/link";
    ASSERT_TRUE(QFile::link(folder, link));
    CSingleInstance viaLink(link, kName);
    EXPECT_EQ(viaLink.Acquire(), CSingleInstance::Result::Failed);
    // After the refusal, sending through the same folder has to fail as well.
    EXPECT_FALSE(viaLink.SendToRunning(QStringLiteral("/x.wqd"), 200));
}

TEST(SingleInstance, StartsAtTheSameMomentGiveExactlyOneFirst)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString folder = tmp.path() + "/run";
    constexpr int kStarts = 6;
    // Each start in its own thread with its own object; all take the lock at
    // once and keep what they got until every one has answered.
    std::latch start(kStarts);
    std::latch answered(kStarts);
    std::atomic<int> firsts{0};
    std::atomic<int> running{0};
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < kStarts; ++i) {
        threads.emplace_back(QThread::create([&]() {
            CSingleInstance instance(folder, kName);
            start.arrive_and_wait();
            // The thread that gets First then blocks on the latch below, so the others must learn
            // that it is running without its serving any events.
            const CSingleInstance::Result r = instance.Acquire();
            if (r == CSingleInstance::Result::First)
                ++firsts;
            else if (r == CSingleInstance::Result::Running)
                ++running;
            // Without this wait the first object could go out of scope while slower threads are
            // still asking, and one of those could become First too. A Failed result is counted in
            // neither total, so it makes the sum of 1 and 5 fall short.
            answered.arrive_and_wait();
        }));
        threads.back()->start();
    }
    for (auto& t : threads)
        t->wait();
    EXPECT_EQ(firsts.load(), 1);
    EXPECT_EQ(running.load(), kStarts - 1);
}

TEST(SingleInstance, OversizedMessageIsDropped)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString folder = tmp.path() + "/run";
    CSingleInstance first(folder, kName);
    ASSERT_EQ(first.Acquire(), CSingleInstance::Result::First);
    // ReceiveWhile stops at the first message it gets, so an oversized one that slipped through
    // would be the one recorded and the comparison would fail.
    const QStringList got = ReceiveWhile(first, [&]() {
        CSingleInstance second(folder, kName);
        second.SendToRunning(QString(70000, QLatin1Char('a')), 2000);
        // A proper one after it still arrives.
        CSingleInstance third(folder, kName);
        third.SendToRunning(QStringLiteral("/ok.wqd"), 2000);
    });
    EXPECT_EQ(got, QStringList{QStringLiteral("/ok.wqd")});
}

} // namespace
