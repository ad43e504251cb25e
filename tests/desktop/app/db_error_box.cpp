// The program's error box behind the database layer's sink: what a report
// shows, from the user-interface thread and from a worker, and when nothing is.
#include "AppTestWait.h"
#include "ModalSteps.h"

#include "app/DbErrorBox.h"
#include "db/DbRegistry.h"
#include "model/dbinterface/DbError.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using realprogram::IsBox;
using realprogram::ModalSteps;
using realprogram::SeenBox;

class DbErrorBox : public ::testing::Test
{
protected:
    void SetUp() override { InitDbRegistry(); }
    void TearDown() override
    {
        RemoveDbErrorBox();
        FreeDbRegistry();
    }
};

// Notes the box with its modality and owner, then closes it with Return.
struct BoxNote
{
    std::vector<SeenBox> boxes;
    std::vector<Qt::WindowModality> modality;
    std::vector<bool> owned;
    ModalSteps::Step Step()
    {
        return {QStringLiteral("the error box"), IsBox,
                [this](QWidget* modal) {
                    auto* box = qobject_cast<QMessageBox*>(modal);
                    boxes.push_back({box->windowTitle(), box->text(), box->icon()});
                    modality.push_back(box->windowModality());
                    owned.push_back(box->parentWidget() != nullptr);
                    QTest::keyClick(box, Qt::Key_Return);
                },
                true};
    }
};

TEST_F(DbErrorBox, EveryReportShowsOnceInTheErrorBox)
{
    InstallDbErrorBox(false);
    BoxNote note;
    ModalSteps steps({note.Step()});
    GetDbErrorSink()->ReportError(QStringLiteral("Err %d"), {5});
    // Returns once the box is closed.
    ASSERT_EQ(note.boxes.size(), 1u);
    // From a worker the report is left for the interface thread: the worker
    // goes on at once.
    std::thread worker([] { GetDbErrorSink()->ReportError(QStringLiteral("%s"), {QStringLiteral("100% worker")}); });
    worker.join();
    EXPECT_EQ(note.boxes.size(), 1u);
    ASSERT_TRUE(WaitUntil([&] { return note.boxes.size() == 2; }, 10000));
    // Whatever else was queued comes now: no box a second time.
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
    EXPECT_EQ(note.boxes.size(), 2u);
    EXPECT_TRUE(steps.unexpected.isEmpty()) << steps.unexpected.join(" | ").toStdString();
    const QStringList texts = {QStringLiteral("Err 5"), QStringLiteral("100% worker")};
    for (size_t i = 0; i < note.boxes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(note.boxes[i].title, QStringLiteral("Error"));
        EXPECT_EQ(note.boxes[i].icon, QMessageBox::Critical);
        const QRegularExpressionMatch text = realprogram::kStamped.match(note.boxes[i].text);
        ASSERT_TRUE(text.hasMatch()) << note.boxes[i].text.toStdString();
        EXPECT_EQ(text.captured(1), texts[qsizetype(i)]);
        EXPECT_EQ(note.modality[i], Qt::ApplicationModal);
        EXPECT_FALSE(note.owned[i]);
    }
}

TEST_F(DbErrorBox, NoBoxUnattendedOrOnceRemoved)
{
    for (bool unattended : {true, false}) {
        SCOPED_TRACE(unattended);
        if (unattended)
            InstallDbErrorBox(true);
        else
            RemoveDbErrorBox();
        BoxNote note;
        ModalSteps steps({note.Step()});
        GetDbErrorSink()->ReportError(QStringLiteral("Err %d"), {6});
        // A box would come at once or as a queued call, delivered here.
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        EXPECT_TRUE(note.boxes.empty());
        EXPECT_TRUE(steps.unexpected.isEmpty());
    }
}

} // namespace
