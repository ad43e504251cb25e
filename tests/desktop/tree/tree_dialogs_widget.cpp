#include "PlantFixture.h"
#include "RecordingHost.h"

#include "tree/CopyMoveDlg.h"
#include "tree/DBTree.h"
#include "tree/TreeFilter.h"
#include "tree/libraries/TreeFilterDlg.h"

#include "model/dbinterface/SeverityRec.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

void Render(QWidget& w, const char* name)
{
    w.show();
    QApplication::processEvents();
    const QString folder = qEnvironmentVariable("PVX_RENDER_DIR");
    if (!folder.isEmpty())
        w.grab().save(QDir(folder).filePath(QString::fromLatin1(name)));
}

// A generated plant: Area 1..2 / Pump n, Fan n (machines) / P1..P3 / a
// spectrum, a time waveform and a level each; some cells in alarm.
class TreeDialogsTest : public PlantFixture
{
protected:
    void SetUp() override
    {
        PlantFixture::SetUp();
        ASSERT_TRUE(db->CreateDefaultSeverities());
        db->GetSeverities(levels);
        for (int a = 1; a <= 2; ++a) {
            CBranch* area = AddBranch(Root(), kBranchPlain, QStringLiteral("Area %1").arg(a));
            for (const char* kind : {"Pump", "Fan"}) {
                CBranch* machine = AddBranch(area, kBranchMachine, QStringLiteral("%1 %2").arg(kind).arg(a));
                for (int p = 1; p <= 3; ++p) {
                    CBranch* point = AddBranch(machine, kBranchMeasPoint1D, QStringLiteral("P%1").arg(p));
                    AddCell(point, DCK_Spec, "Spectrum");
                    AddCell(point, DCK_Time, "Time");
                    CDataCell* level = AddCell(point, DCK_Wideband, "Level");
                    if (p == 2)
                        level->SeverityId = levels.back().ID;
                }
            }
        }
        tree = std::make_unique<CDBTree>(Root(), &host);
        tree->resize(300, 420);
        tree->Reload();
        tree->ExpandAll(Root());
    }
    void TearDown() override
    {
        tree.reset();
        TreeFilter::SetCaseSensitive(false);
        PlantFixture::TearDown();
    }
    RecordingHost host;
    std::unique_ptr<CDBTree> tree;
    std::vector<SeverityRec> levels;
};

TEST_F(TreeDialogsTest, FilterDialogFiltersTurnsOffAndKeepsItsCriteria)
{
    TreeFilter* filter = tree->GetFilter();
    filter->CellText = "kept";
    {
        TreeFilterDlg dialog(tree.get());
        EXPECT_EQ(dialog.windowTitle(), "Tree Filter - [Plant]");
        EXPECT_EQ(dialog.CellEdit()->text(), "kept");
        EXPECT_EQ(dialog.TypeCombo()->count(), 16);
        EXPECT_EQ(dialog.LevelCombo()->itemText(0), "< None >");
        EXPECT_EQ(dialog.LevelCombo()->count(), int(levels.size()) + 1);
        EXPECT_FALSE(dialog.TurnOffButton()->isEnabled());
        dialog.CellEdit()->clear();
        EXPECT_FALSE(dialog.FilterButton()->isEnabled());
        dialog.ItemEdit()->setText("pump");
        EXPECT_TRUE(dialog.FilterButton()->isEnabled());
        dialog.TypeCombo()->setEditText("spec");
        dialog.OnFilter();
        EXPECT_TRUE(filter->IsActive());
        EXPECT_TRUE(dialog.TurnOffButton()->isEnabled());
        EXPECT_TRUE(dialog.Message()->isHidden());
        // Only the spectra under the pumps remain, with their ancestors.
        QStringList shown;
        for (int row = 0; row < tree->Rows().RowCount(); ++row)
            shown << tree->GetItemAt(row)->GetName();
        EXPECT_EQ(shown.count("Spectrum"), 6);
        EXPECT_EQ(shown.count("Time"), 0);
        EXPECT_EQ(shown.count("Fan 1"), 0);
        EXPECT_TRUE(shown.contains("Pump 2"));
        EXPECT_EQ(tree->GetRowText(Root()), "Plant [Filtered] [F]");
        Render(dialog, "tree_filter_dialog.png");
        Render(*tree, "tree_filtered.png");

        dialog.ItemEdit()->setText("no such name");
        dialog.OnFilter();
        EXPECT_FALSE(filter->IsActive());
        EXPECT_FALSE(dialog.Message()->isHidden());
        EXPECT_EQ(dialog.Message()->text(), "Not found!");
        EXPECT_EQ(tree->Rows().RowCount(), 1 + 2 + 4 + 12 + 36);
        Render(dialog, "tree_filter_not_found.png");
        dialog.OnClose();
    }
    EXPECT_EQ(filter->GetScopeItem(), nullptr);
    EXPECT_EQ(filter->ItemText, "");
    EXPECT_EQ(filter->CellText, "");
    TreeFilterDlg again(tree.get());
    EXPECT_EQ(again.TypeCombo()->currentText(), "");
}

TEST_F(TreeDialogsTest, FilterDialogSelectsMatchesByLevel)
{
    TreeFilterDlg dialog(tree.get());
    dialog.LevelCombo()->setCurrentIndex(int(levels.size()));
    EXPECT_TRUE(dialog.SelectButton()->isEnabled());
    dialog.OnSelect();
    std::vector<I_TreeItem*> selected;
    tree->GetSelectedItems(selected);
    ASSERT_EQ(selected.size(), 4u);
    for (I_TreeItem* item : selected)
        EXPECT_EQ(item->GetName(), "Level");
    EXPECT_FALSE(tree->GetFilter()->IsActive());
}

TEST_F(TreeDialogsTest, CopyMoveDialogShowsItsRules)
{
    struct Case
    {
        const char* file;
        int action;
        bool paste, readings;
        QString name;
    };
    const Case cases[] = {
        {"copy_move_dialog_copy.png", 1, false, true, "Pump 1"},
        {"copy_move_dialog_paste.png", 1, true, false, ""},
        {"copy_move_dialog_move.png", 2, false, true, "Pump 1"},
    };
    for (const Case& c : cases) {
        CCopyMoveDtCellDlg dialog(c.name, c.action, c.paste, c.readings);
        const CopyMoveRules& r = dialog.Rules();
        EXPECT_EQ(dialog.windowTitle(), r.Caption()) << c.file;
        EXPECT_EQ(dialog.NameEdit()->isEnabled(), r.NameEnabled) << c.file;
        EXPECT_EQ(dialog.NameEdit()->text(), c.name) << c.file;
        EXPECT_EQ(dialog.CopyButton()->isChecked(), r.CopyChecked) << c.file;
        EXPECT_EQ(dialog.MoveButton()->isChecked(), r.MoveChecked) << c.file;
        EXPECT_EQ(dialog.CopyButton()->isEnabled(), !c.paste) << c.file;
        EXPECT_EQ(dialog.ReadingsBox()->isEnabled(), r.ReadingsEnabled) << c.file;
        EXPECT_EQ(dialog.ReadingsBox()->isChecked(), r.ReadingsChecked) << c.file;
        Render(dialog, c.file);
    }
    // Clicking Move disables the name and the box; OK takes the edit's text.
    CCopyMoveDtCellDlg dialog("Pump 1", 1, false, true);
    dialog.show();
    dialog.MoveButton()->click();
    EXPECT_FALSE(dialog.NameEdit()->isEnabled());
    EXPECT_EQ(dialog.Rules().Action, 2);
    dialog.CopyButton()->click();
    dialog.NameEdit()->setText("Pump 1 copy");
    dialog.accept();
    EXPECT_EQ(dialog.Rules().Name, "Pump 1 copy");
    EXPECT_EQ(dialog.Rules().Action, 1);
}

} // namespace
