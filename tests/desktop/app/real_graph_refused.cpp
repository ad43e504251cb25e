// Graph-window stores that the database refuses, walked on the real program
// with the sample's file kept locked by another connection until the
// program's busy wait runs out: a user label added through a graph's menu is
// not shown once its store was refused, and the preview, which stores the
// view of the cell it leaves on every click of a row, says its reason once
// and keeps the views the user set.
#include "LockedFile.h"
#include "ModalSteps.h"
#include "RealProgramKit.h"

#include "common/DataPaths.h"
#include "db/SqliteDb.h"
#include "dbwindow/DbCommands.h"
#include "graph/MovableLabel.h"
#include "graph_widgets/GraphDialogs.h"
#include "graph_windows/GraphWndSpec.h"
#include "lines/BufferSpec.h"
#include "lines/RecSpec.h"
#include "model/DataCell.h"
#include "model/Labels.h"
#include "model/dbinterface/I_Db.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

namespace {

using realprogram::BoxTexts;
using realprogram::IsBox;
using realprogram::ModalSteps;
using realprogram::Note;
using realprogram::OtherConnection;
using realprogram::RealProgram;
using realprogram::SeenBox;
using realprogram::StampedErrorTexts;
using realprogram::WaitUntil;

class RealGraphRefused : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.Start(QSize(1366, 768)));
        ASSERT_TRUE(program.ClickRibbonButton(DbCmd::ExpandAll));
        ASSERT_TRUE(other.Open(program.DbWindow()->GetDb()));
    }

    // The sample's spectrum cells, in tree order.
    std::vector<CDataCell*> SpectrumCells() const
    {
        std::vector<CDataCell*> cells;
        for (I_TreeItem* item : program.AllTreeItems()) {
            auto* dbItem = dynamic_cast<I_DB_TreeItem*>(item);
            if (dbItem && dbItem->GetItemClass() == kItemClassCell && item->GetName() == QLatin1String("Velocity spectrum"))
                cells.push_back(static_cast<CDataCell*>(dbItem));
        }
        return cells;
    }

    // The preview of the cell once its row was clicked and its worker rests.
    GraphWnd_Spec* Preview(CDataCell* cell)
    {
        if (!cell || !program.ClickTreeItem(cell))
            return nullptr;
        GraphWnd_Spec* shown = nullptr;
        WaitUntil([&] {
            for (CGraphWnd* window : program.ShownGraphWindows()) {
                auto* spectrum = dynamic_cast<GraphWnd_Spec*>(window);
                if (spectrum && !spectrum->IsTornDown() && spectrum->GetCurrentCell() == cell &&
                    !RealProgram::ShownCanvases(spectrum).empty())
                    shown = spectrum;
            }
            return shown != nullptr;
        });
        if (!shown || !RealProgram::WaitForIdle(shown))
            return nullptr;
        QApplication::processEvents();
        return shown;
    }

    // The user labels the spectrum's current line holds, by text.
    static QStringList ShownUserLabels(GraphWnd_Spec* window)
    {
        QStringList texts;
        CProviderSpecAmplitude* line = nullptr;
        if (!window || !window->GetBuffer() || !window->GetBuffer()->GetCurrentAmplitudeLine(line) || !line)
            return texts;
        for (IMovable* movable : *line->GetLabelList())
            if (auto* label = dynamic_cast<CMovableLabel*>(movable); label && label->m_type == CMovableLabel::kTypeUser)
                texts << label->GetText();
        return texts;
    }

    RealProgram program;
    OtherConnection other;
};

// The database's reasons, and how many of them name the busy file.
int LockedReasons(const std::vector<SeenBox>& boxes)
{
    return int(StampedErrorTexts(boxes).filter(QStringLiteral("database is locked")).size());
}

// Labels > Add Label on the spectrum's canvas, the text typed and OK: the
// database refuses, says why once, and the label is not shown; the file holds
// the record's labels as before.
TEST_F(RealGraphRefused, ALabelTheLockedFileRefusesIsNotShown)
{
    const std::vector<CDataCell*> cells = SpectrumCells();
    ASSERT_FALSE(cells.empty());
    QPointer<GraphWnd_Spec> window = Preview(cells.front());
    ASSERT_TRUE(window);
    const QStringList before = ShownUserLabels(window);
    const std::vector<CCanvasWidget*> canvases = RealProgram::ShownCanvases(window);
    ASSERT_FALSE(canvases.empty());

    std::vector<SeenBox> boxes;
    ASSERT_TRUE(other.Lock());
    {
        ModalSteps steps({{QStringLiteral("the label dialog"),
                           [](QWidget* modal) { return dynamic_cast<CLabelAddOrEditDlg*>(modal) != nullptr; },
                           [](QWidget* modal) {
                               auto* dialog = static_cast<CLabelAddOrEditDlg*>(modal);
                               QWidget* edit = dialog->Edit();
                               QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() / 2, edit->height() / 2));
                               QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                               QTest::keyClicks(edit, QStringLiteral("Refused label"));
                               auto* buttons = dialog->findChild<QDialogButtonBox*>();
                               QPushButton* ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
                               ASSERT_NE(ok, nullptr);
                               QTest::mouseClick(ok, Qt::LeftButton);
                           }},
                          {QStringLiteral("the database's boxes"), IsBox, Note(boxes), true}});
        ASSERT_TRUE(program.ContextMenu(canvases.front(), {QStringLiteral("Labels"), QStringLiteral("Add Label")}));
        ASSERT_TRUE(WaitUntil([&] { return steps.Finished() && !QApplication::activeModalWidget(); }, 60000))
            << "waiting for " << steps.Waiting().toStdString() << "; seen " << BoxTexts(boxes).join(" | ").toStdString();
        QApplication::processEvents();
        EXPECT_TRUE(steps.unexpected.isEmpty()) << steps.unexpected.join(" | ").toStdString();
    }
    ASSERT_TRUE(other.Unlock());
    ASSERT_TRUE(window);
    ASSERT_TRUE(RealProgram::WaitForIdle(window));

    EXPECT_EQ(LockedReasons(boxes), 1) << BoxTexts(boxes).join(" | ").toStdString();
    EXPECT_LE(boxes.size(), 2u) << "one refused write: " << BoxTexts(boxes).join(" | ").toStdString();
    EXPECT_EQ(ShownUserLabels(window), before) << "the refused label is shown";
    EXPECT_FALSE(ShownUserLabels(window).contains(QStringLiteral("Refused label")));
    RealProgram::SaveFramePictures(program.Frame(), window, QStringLiteral("label_refused"));

    // What the file holds for the record.
    CProviderSpecAmplitude* line = nullptr;
    ASSERT_TRUE(window->GetBuffer()->GetCurrentAmplitudeLine(line));
    ASSERT_NE(line, nullptr);
    Labels stored;
    ASSERT_TRUE(program.DbWindow()->GetDb()->ReadDynRecordLabels(cells.front(), line->GetRecord()->Header.Id, stored));
    for (const Label* label : stored.vLabels)
        EXPECT_NE(label->text, QStringLiteral("Refused label"));
}

// Rows clicked one after another with the file locked: the first view the
// preview cannot store gives the database's reason, the later ones no box;
// the views the user set stay with their cells.
TEST_F(RealGraphRefused, ThePreviewSaysOnceThatTheLockedFileRefusesItsViews)
{
    const std::vector<CDataCell*> cells = SpectrumCells();
    ASSERT_GE(cells.size(), 3u);
    QPointer<GraphWnd_Spec> window = Preview(cells[0]);
    ASSERT_TRUE(window);
    const int plain = window->GetViewType();
    const auto stacked = [&](GraphWnd_Spec* shown) -> testing::AssertionResult {
        const std::vector<CCanvasWidget*> canvases = RealProgram::ShownCanvases(shown);
        if (canvases.empty())
            return testing::AssertionFailure() << "no canvas";
        if (auto picked = program.ContextMenu(canvases.front(),
                                              {QStringLiteral("Graph Type"), QStringLiteral("Amplitude Stacked")});
            !picked)
            return picked;
        if (!RealProgram::WaitForIdle(shown))
            return testing::AssertionFailure() << "the worker did not rest";
        return testing::AssertionSuccess();
    };

    std::vector<SeenBox> boxes;
    ASSERT_TRUE(other.Lock());
    int stackedType = 0;
    {
        ModalSteps steps({{QStringLiteral("the database's boxes"), IsBox, Note(boxes), true}});
        const auto settled = [&] {
            return WaitUntil([&] { return !QApplication::activeModalWidget(); }, 60000);
        };
        ASSERT_TRUE(stacked(window));
        stackedType = window->GetViewType();
        ASSERT_NE(stackedType, plain);
        window = Preview(cells[1]);
        ASSERT_TRUE(settled());
        ASSERT_TRUE(window);
        ASSERT_TRUE(stacked(window));
        for (CDataCell* cell : {cells[2], cells[0], cells[2], cells[1]}) {
            window = Preview(cell);
            ASSERT_TRUE(settled());
            ASSERT_TRUE(window);
        }
        QApplication::processEvents();
        EXPECT_TRUE(steps.unexpected.isEmpty()) << steps.unexpected.join(" | ").toStdString();
    }
    ASSERT_TRUE(other.Unlock());

    EXPECT_EQ(LockedReasons(boxes), 1) << BoxTexts(boxes).join(" | ").toStdString();
    EXPECT_LE(boxes.size(), 2u) << "one reason for the episode: " << BoxTexts(boxes).join(" | ").toStdString();
    // The second cell's view, set after the refusal, is the user's still.
    EXPECT_EQ(window->GetViewType(), stackedType);
    RealProgram::SaveFramePictures(program.Frame(), window, QStringLiteral("preview_views_kept"));
    window = Preview(cells[0]);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->GetViewType(), stackedType);
}

} // namespace
