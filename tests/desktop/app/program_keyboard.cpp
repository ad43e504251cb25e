// The real program started as PVX2014 starts, driven through key presses on
// its plant tree: the preview's scales once its data have arrived, the focus
// while the tree is walked, and the warning of a refused write right.
#include "AppTestFolders.h"
#include "AppTestWait.h"

#include "app/MainFrame.h"
#include "app/WQTApp.h"
#include "dbwindow/DBChild.h"
#include "calc/DataRights.h"
#include "db/DbRegistry.h"
#include "lines/BufferSpec.h"
#include "lines/RecSpec.h"
#include "graph_windows/GraphWnd.h"
#include "graph_windows/GraphWndSpec.h"
#include "model/DataCell.h"
#include "model/TreeItem.h"
#include "model/dbinterface/I_Db.h"
#include "pages/GraphTabCtrl.h"
#include "pages/PageGraphWnd.h"
#include "pages/Tab.h"
#include "settings/StrCommon.h"
#include "settings/UserAccounts.h"
#include "tree/DBTree.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTest>

#include <functional>

namespace {

// Brings the program to the state a keyboard user would have: frame active, focus in the tree, all
// branches open. The tests send keys to the tree and look at the preview windows through the
// helpers below.
class ProgramKeyboard : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folders.Make());
        RegisterDbWindow();
        app = std::make_unique<CWQTApp>(QStringList{"PVX2014", "--exit-after-start"});
        ASSERT_TRUE(app->InitInstance());
        ASSERT_NE(theMainFrame, nullptr);
        frame = theMainFrame;
        frame->resize(1366, 768);
        frame->activateWindow();
        // Key focus belongs to the active window; without this wait QApplication::focusWidget()
        // could stay null and the click below would prove nothing.
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
        I_Db* db = FindRegisteredDb(QStringLiteral("PVX_2014"));
        ASSERT_NE(db, nullptr);
        window = dynamic_cast<CDBChild*>(frame->FindDbChild(db));
        ASSERT_NE(window, nullptr);
        tree = window->GetTree();
        // Searches the window's children at any depth for the tab control that holds the preview
        // page.
        tabs = window->findChild<CGraphTabCtrl*>();
        ASSERT_NE(tabs, nullptr);
        // The user clicks into the tree, then opens every branch (keypad *).
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 8));
        ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == tree; }, 3000));
        QTest::keyClick(tree, Qt::Key_Asterisk, Qt::KeypadModifier);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // Null after a failed SetUp, and also after the write right test, which ends the program
        // itself.
        if (app) {
            EXPECT_EQ(app->ExitInstance(), 0);
        }
        app.reset();
    }

    // Collects the graph windows now on the preview page, empty when there is no such page. The
    // pointers are borrowed and moving the caret can replace the windows, so callers ask again
    // instead of keeping the list.
    std::vector<CGraphWnd*> PreviewWindows() const
    {
        std::vector<CGraphWnd*> shown;
        CTab* page = tabs->GetFastviewPage();
        if (!page)
            return shown;
        for (ITabWnd* item : page->GetWindows()) {
            if (auto* holder = dynamic_cast<CPageGraphWnd*>(item)) {
                if (CGraphWnd* graph = holder->GetGraphWindow())
                    shown.push_back(graph);
            }
        }
        return shown;
    }
    // True when each preview window reports worker state 1. With no window at all it is true as
    // well, so a test that needs a graph must check for one separately.
    bool PreviewIdle() const
    {
        for (CGraphWnd* graph : PreviewWindows()) {
            if (graph->GetWorkerState() != 1)
                return false;
        }
        return true;
    }
    // Down (or Up) until the caret is on the row of name under parent; false
    // at the tree's end.
    bool MoveTo(const QString& parent, const QString& name, Qt::Key key = Qt::Key_Down)
    {
        // The caret is checked before each key, so the row it already stands on counts. With 3
        // rows and the caret on the first, the three passes check rows 0, 1 and 2.
        for (int step = 0; step < tree->Rows().RowCount(); ++step) {
            I_TreeItem* caret = tree->GetCaretItem();
            // The parent's name is compared too, as rows under different parents can share a name.
            // The root has no parent and is never a match.
            if (caret && caret->GetName() == name && caret->GetParent() &&
                caret->GetParent()->GetName() == parent)
                return true;
            QTest::keyClick(tree, key);
            QApplication::processEvents();
        }
        return false;
    }

    apptest::TestFolders folders;
    std::unique_ptr<CWQTApp> app;
    CMainFrame* frame = nullptr;
    CDBChild* window = nullptr;
    CDBTree* tree = nullptr;
    CGraphTabCtrl* tabs = nullptr;
};

TEST_F(ProgramKeyboard, PreviewOfTheSpectrumNeverKeepsItsDefaultScales)
{
    ASSERT_TRUE(MoveTo(QStringLiteral("Motor DE"), QStringLiteral("Velocity spectrum")));
    // Ten rounds, because data arrive at their own pace and one good opening would prove little.
    for (int opening = 0; opening < 10; ++opening) {
        SCOPED_TRACE(opening);
        // Away to the next row and back: the preview is filled anew each time.
        QTest::keyClick(tree, Qt::Key_Down);
        QApplication::processEvents();
        QTest::keyClick(tree, Qt::Key_Up);
        QApplication::processEvents();
        ASSERT_EQ(tree->GetCaretItem()->GetName(), QStringLiteral("Velocity spectrum"));
        GraphWnd_Spec* spectrum = nullptr;
        // The window is looked up anew in each round and accepted only when it is the single
        // preview window and a spectrum.
        ASSERT_TRUE(WaitUntil([&] {
            const std::vector<CGraphWnd*> shown = PreviewWindows();
            spectrum = shown.size() == 1 ? dynamic_cast<GraphWnd_Spec*>(shown.front()) : nullptr;
            return spectrum != nullptr;
        }));
        // The scales once the data have arrived: the record's lines, never
        // the default 0-1 Hz.
        double first = 0.0;
        double last = 0.0;
        const auto lines = [&] {
            CBuffer_Spec* buffer = spectrum->GetBuffer();
            CRecSpec* record = buffer ? buffer->GetCurrentRecord() : nullptr;
            // Fewer than two lines span no range, so such a record counts as not yet arrived.
            if (!record || record->Header.Header.DataLength < 2)
                return false;
            first = record->Header.Header.FirstLineFreq;
            // The last line lies DataLength - 1 steps above the first: 401 lines from 0 Hz in
            // steps of 2.5 Hz end at 0 + 400 * 2.5 = 1000 Hz.
            last = first + (record->Header.Header.DataLength - 1) * record->Header.Header.DataStep;
            return true;
        };
        // All three must hold at the same moment: idle workers, a readable record and a scale
        // beyond the default maximum of 1.
        const bool arrived = WaitUntil([&] { return PreviewIdle() && lines() && spectrum->FrequencyScale().max > 1.0; });
        EXPECT_TRUE(arrived) << "frequency scale " << spectrum->FrequencyScale().min << ".."
                             << spectrum->FrequencyScale().max;
        // Called again on purpose: after a timeout the wait may never have got as far as lines(),
        // and first and last would still be 0.
        ASSERT_TRUE(lines());
        // Makes sure the record reaches far beyond the default range, so the two scale checks
        // below cannot pass with default scales.
        EXPECT_GT(last, 100.0);
        // The scale may be wider than the record but must not cut it; 1e-6 allows for rounding.
        EXPECT_LE(spectrum->FrequencyScale().min, first + 1e-6);
        EXPECT_GE(spectrum->FrequencyScale().max, last - 1e-6);
        EXPECT_EQ(frame->focusWidget(), tree);
    }
}

TEST_F(ProgramKeyboard, WalkingTheWholeTreeWithDownKeepsTheFocusInTheTree)
{
    const int rows = tree->Rows().RowCount();
    ASSERT_GT(rows, 30) << "keypad * opened every branch";
    QStringList lost;
    I_TreeItem* previous = nullptr;
    // From the first of N rows, N - 1 presses reach the last one and the next press leaves the
    // caret there, which ends the loop. The two extra steps are spare.
    for (int step = 0; step < rows + 2; ++step) {
        QTest::keyClick(tree, Qt::Key_Down);
        QApplication::processEvents();
        EXPECT_TRUE(WaitUntil([&] { return PreviewIdle(); }));
        // Queued results of the passes land here.
        QTest::qWait(20);
        I_TreeItem* caret = tree->GetCaretItem();
        // The frame's focus child: the one keys go to when the frame is active
        // (a progress window of the load may hold the activation meanwhile).
        if (QWidget* focus = frame->focusWidget(); focus != tree)
            lost << (caret ? caret->GetName() : QStringLiteral("?")) + QLatin1Char('>') +
                        (focus ? QLatin1String(focus->metaObject()->className()) : QStringLiteral("none"));
        // The same caret twice running means the end of the tree. The focus is checked before
        // this, so the press that moves nothing is covered too.
        if (caret == previous)
            break;
        previous = caret;
    }
    // Losses are collected and reported together, each as row name and the class that took the
    // focus.
    EXPECT_TRUE(lost.isEmpty()) << lost.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(previous, tree->GetItemAt(rows - 1)) << "the walk reached the last row";
}

TEST_F(ProgramKeyboard, ARefusedWriteRightIsToldByTheProgram)
{
    // The check is one for the whole process, so it is removed again right after the single call
    // that needs it.
    SetWriteRightCheck([](RightRequest) { return false; });
    // The call returns its answer before the user has closed any box, so the message has to be
    // waited for below.
    const bool allowed = CheckDataWriteRight();
    SetWriteRightCheck(nullptr);
    EXPECT_FALSE(allowed);
    QMessageBox* box = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* candidate = qobject_cast<QMessageBox*>(top); candidate && candidate->isVisible())
                box = candidate;
        }
        return box != nullptr;
    }, 3000));
    EXPECT_EQ(box->text(), g_strCommon.msgNoPremision);
    EXPECT_EQ(box->windowTitle(), g_strCommon.Warning);
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    QTest::keyClick(box, Qt::Key_Enter);
    EXPECT_TRUE(WaitUntil([&] { return QApplication::activeModalWidget() == nullptr; }, 3000));
    // Without the program, nothing is installed to tell the user.
    app->ExitInstance();
    // Leaves app null, which makes TearDown skip a second ExitInstance.
    app.reset();
    QApplication::processEvents();
    SetWriteRightCheck([](RightRequest) { return false; });
    EXPECT_FALSE(CheckDataWriteRight());
    SetWriteRightCheck(nullptr);
    // Gives a queued message the chance to appear; without it the search below could pass too
    // early.
    QApplication::processEvents();
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QMessageBox*>(top) && top->isVisible());
}

} // namespace
