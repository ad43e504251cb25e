// A second start of the program without a file, with the first one running:
// the running frame comes to the front where and as it was (placed, maximised,
// or minimised from maximised, which comes back maximised).
#include "RealProgramKit.h"

#include "app/SingleInstance.h"

#include <QThread>

namespace {

using realprogram::RealProgram;

// What the second start does: it finds the running instance and hands it an
// empty command line; true once the running frame has taken it in.
bool SecondStart()
{
    bool sent = false;
    std::unique_ptr<QThread> second(QThread::create([&sent] {
        CSingleInstance instance(CSingleInstance::DefaultFolder(), CWQTApp::kInstanceName);
        sent = instance.Acquire() == CSingleInstance::Result::Running && instance.SendToRunning(QString());
    }));
    second->start();
    WaitUntil([&] { return second->isFinished(); }, 10000);
    second->wait();
    QApplication::processEvents();
    return sent;
}

TEST(RealSecondStart, TheRunningFrameComesToTheFrontWhereAndAsItWas)
{
    const struct
    {
        const char* name;
        Qt::WindowStates state;
        Qt::WindowStates after;
    } rows[] = {
        {"placed", Qt::WindowNoState, Qt::WindowNoState},
        {"maximised", Qt::WindowMaximized, Qt::WindowMaximized},
        {"minimised from maximised", Qt::WindowMinimized | Qt::WindowMaximized, Qt::WindowMaximized},
    };
    RealProgram program;
    ASSERT_TRUE(program.Start());
    CMainFrame* frame = program.Frame();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Where the user (through the window manager) left the frame.
        frame->setWindowState(Qt::WindowNoState);
        frame->setGeometry(QRect(120, 90, 1000, 600));
        // Minimised from maximised: maximised first.
        frame->setWindowState(row.state & ~Qt::WindowMinimized);
        QApplication::processEvents();
        if (row.state & Qt::WindowMinimized)
            frame->showMinimized();
        QApplication::processEvents();
        const QRect placed = frame->geometry();
        ASSERT_TRUE(SecondStart());
        EXPECT_EQ(frame->windowState() & ~Qt::WindowActive, row.after);
        EXPECT_TRUE(frame->isVisible());
        if (row.after == Qt::WindowNoState) {
            EXPECT_EQ(frame->geometry(), placed);
        }
        EXPECT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == frame; }, 5000)) << "not in front";
    }
}

} // namespace
