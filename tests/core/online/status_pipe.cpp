#include "online/StatusPipe.h"

#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <latch>
#include <memory>

namespace {

QString UniqueName(const char* tag)
{
    return QStringLiteral("\\\\.\\pipe\\Plant %1 ").arg(QLatin1String(tag)) +
           QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Runs the service's end on a thread of its own: it waits for the client
// in its constructor, as the worker does.
class ServerThread
{
public:
    ServerThread(const QString& name, std::function<void(CPipeServer&)> body, int waitMs = 4000,
                 platform::PipePeerCheck check = platform::PeerIsSameUser)
    {
        m_thread.reset(QThread::create([=, this] {
            CPipeServer server(name, waitMs, check);
            state = server.GetState();
            error = server.GetErrorText();
            body(server);
        }));
        m_thread->start();
    }
    ~ServerThread() { m_thread->wait(); }
    void Wait() { m_thread->wait(); }

    std::atomic<int> state{0};
    QString error;

private:
    std::unique_ptr<QThread> m_thread;
};

TEST(StatusPipe, MessagesArriveInOrderAndTheMarkerIsSplitOff)
{
    const QString name = UniqueName("order");
    std::latch read(1);
    ServerThread server(name, [&](CPipeServer& s) {
        EXPECT_TRUE(s.Send(QString(600, QChar('x'))));
        read.wait();
        // Written back to back: the reader gets them in one read and splits it.
        EXPECT_TRUE(s.Send("Save loop"));
        EXPECT_TRUE(s.Send(kPipeEndMarker));
        EXPECT_TRUE(s.Send(QString())); // a write of nothing counts as sent
        EXPECT_TRUE(s.Send(kPipeEndMarker));
    });
    CPipeClient client(name);
    ASSERT_TRUE(client.Connect());
    QString text;
    ASSERT_TRUE(client.ReadMessage(text));
    EXPECT_EQ(text, QString(511, QChar('x'))); // cut to 1024 bytes with the zero unit
    read.count_down();
    server.Wait();
    EXPECT_EQ(server.state.load(), PipeOk);

    QStringList got;
    while (client.ReadMessage(text) && got.size() < 10)
        got << text;
    EXPECT_EQ(got, (QStringList{"Save loop", kPipeEndMarker, kPipeEndMarker}));
    // The server has gone: the read failed and every later one fails at once.
    EXPECT_EQ(client.GetState(), PipeError);
    EXPECT_EQ(client.GetErrorText(), "Error: ReadFile failed");
    text = "kept";
    EXPECT_FALSE(client.ReadMessage(text));
    EXPECT_EQ(text, "kept");
}

TEST(StatusPipe, TextsReadTogetherAreHandedOutOneByOne)
{
    const QString name = UniqueName("merged");
    const QStringList texts{"Lock unit 10.0.0.5 by comp PC1.", "Lock unit 10.0.0.5 by DB Plant.",
                            "Sending configuration..", QString(511, QChar(u'\u00e9')), "Sending configuration OK.."};
    std::latch written(1);
    ServerThread server(name, [&](CPipeServer& s) {
        for (const QString& t : texts)
            EXPECT_TRUE(s.Send(t));
        written.count_down();
    });
    CPipeClient client(name);
    ASSERT_TRUE(client.Connect());
    // Everything is written before the first read, so reads hold several texts.
    written.wait();
    server.Wait();
    QStringList got;
    QString text;
    while (got.size() < 10 && client.ReadMessage(text))
        got << text;
    EXPECT_EQ(got, texts);
}

// One write many times what the socket holds: the server waits for the
// client's reads, and everything arrives whole and in order. A client that
// has gone makes the next write fail.
TEST(StatusPipe, AWriteLargerThanTheSocketWaitsForTheReaderAndAGoneClientFails)
{
    const QString name = UniqueName("large");
    QStringList texts;
    for (int i = 0; i < 3000; ++i)
        texts << QStringLiteral("%1 ").arg(i) + QString(400, QChar('a' + i % 26));
    std::latch sending(1);
    std::latch closed(1);
    ServerThread server(name, [&](CPipeServer& s) {
        sending.count_down();
        EXPECT_TRUE(s.Send(texts));
        EXPECT_TRUE(s.Send(kPipeEndMarker));
        closed.wait();
        EXPECT_FALSE(s.Send(QStringLiteral("after the client")));
        EXPECT_EQ(s.GetState(), PipeError);
        EXPECT_EQ(s.GetErrorText(), "Error: WriteFile failed");
    });
    {
        CPipeClient client(name);
        ASSERT_TRUE(client.Connect());
        sending.wait();
        QStringList got;
        QString text;
        while (client.ReadMessage(text) && text != kPipeEndMarker && got.size() <= texts.size())
            got << text;
        EXPECT_EQ(text, kPipeEndMarker);
        EXPECT_EQ(got, texts);
    }
    closed.count_down();
    server.Wait();
    EXPECT_EQ(server.state.load(), PipeOk);
}

TEST(StatusPipe, ServerWithoutClientGivesUpAfterItsWait)
{
    const QString name = UniqueName("alone");
    ServerThread server(name, [](CPipeServer& s) { EXPECT_FALSE(s.Send("never written")); });
    server.Wait();
    EXPECT_EQ(server.state.load(), PipeError);
    EXPECT_EQ(server.error, "Error: connecting to pipe client failed");
}

TEST(StatusPipe, ClientFailures)
{
    CPipeClient empty{QString()};
    EXPECT_FALSE(empty.Connect());
    EXPECT_EQ(empty.GetErrorText(), "Error: invalid pipe name");

    // No server for 4 s.
    CPipeClient nobody(UniqueName("nobody"));
    EXPECT_FALSE(nobody.Connect());
    EXPECT_EQ(nobody.GetErrorText(), "Could not connect to pipe server");

    // A server that keeps its end open but writes nothing: the read ends.
    const QString name = UniqueName("silent");
    std::latch done(1);
    ServerThread server(name, [&](CPipeServer&) { done.wait(); });
    CPipeClient client(name);
    client.SetReadTimeout(300);
    ASSERT_TRUE(client.Connect());
    QString text;
    EXPECT_FALSE(client.ReadMessage(text));
    EXPECT_EQ(client.GetErrorText(), "Error: ReadFile failed");
    done.count_down();
}

TEST(StatusPipe, PeerOfAnotherUserIsRefusedAndOneInstanceHoldsTheName)
{
    const QString name = UniqueName("peer");
    std::atomic<int> asked{0};
    ServerThread refusing(
        name, [](CPipeServer& s) { EXPECT_FALSE(s.Send("to nobody")); }, 1500,
        [&](qintptr) {
            ++asked;
            return false;
        });
    CPipeClient client(name);
    client.SetReadTimeout(3000);
    ASSERT_TRUE(client.Connect());
    QString text;
    EXPECT_FALSE(client.ReadMessage(text)); // closed by the server at once
    refusing.Wait();
    EXPECT_GE(asked.load(), 1);
    EXPECT_EQ(refusing.state.load(), PipeError);

    // While one server listens, a second one on the same name fails.
    const QString shared = UniqueName("shared");
    platform::PipeServer one;
    platform::PipeServer two;
    ASSERT_TRUE(one.Create(shared));
    EXPECT_FALSE(two.Create(shared));
    one.Close();
    EXPECT_TRUE(two.Create(shared));
}

// The program's stop ends the service's wait for a desktop: a desktop that
// comes after the stop finds a server that has given up. 0 when it did; what
// the server said goes to the error output.
int StopEndsTheWait()
{
    const QString name = UniqueName("stopped");
    std::atomic<bool> sent{true};
    ServerThread server(name, [&](CPipeServer& s) { sent = s.Send("to nobody"); }, 10 * 60 * 1000);
    platform::StopPipeWaits();
    CPipeClient late(name);
    late.Connect();
    server.Wait();
    const bool gaveUp = server.state.load() == PipeError && !sent;
    std::fprintf(stderr, "%s: %s\n", gaveUp ? "gave up" : "still serving", qPrintable(server.error));
    return gaveUp ? 0 : 1;
}

// The stop holds for the rest of its process, so it is made in a process of
// its own: the other pipe tests run in any order, before or after it.
TEST(StatusPipeDeathTest, AStopEndsTheWaitForTheDesktop)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(StopEndsTheWait()), testing::ExitedWithCode(0),
                "gave up: Error: connecting to pipe client failed");
}

} // namespace
