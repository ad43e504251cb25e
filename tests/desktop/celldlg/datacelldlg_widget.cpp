// The data-cell dialog as a window: rights, the template commands with their
// questions, OK through the pages, and pictures of the dialog for a look.

#include "desktop/celldlg/CellDlgFixture.h"

#include "celldlg/CellDlgPrompts.h"
#include "celldlg/CellOnline.h"
#include "celldlg/CellImageDlg.h"
#include "celldlg/CellImageRows.h"
#include "celldlg/DataCellDlg.h"
#include "celldlg/DataCellParams.h"

#include "app/controls/MyTabCtrl.h"
#include "app/controls/OneValueDialogs.h"
#include "app/controls/PropertyGrid.h"
#include "model/DataCellRecord.h"
#include "settings/StrCellDlg.h"
#include "settings/StrCommon.h"
#include "support/AccountsTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTest>

#include <deque>

namespace {

// Answers the dialog's questions from queues and keeps every message.
class ScriptedPrompts : public ICellDlgPrompts
{
public:
    // The object makes itself the receiver of the dialog's questions for as long as it lives. The
    // destructor sets nullptr and not an earlier receiver, so two of these must not be nested.
    ScriptedPrompts() { SetCellDlgPrompts(this); }
    ~ScriptedPrompts() override { SetCellDlgPrompts(nullptr); }
    void Message(QWidget*, const QString& caption, const QString& text, Icon) override
    {
        // Caption and text are joined so that Saw can find a part of either.
        messages << caption + ": " + text;
    }
    bool AskYesNo(QWidget*, const QString&, const QString& text, Icon) override
    {
        questions << text;
        // With no answer queued the reply is No, so a question the test did not plan for cannot
        // approve anything. The question itself is still recorded.
        const bool yes = !answers.empty() && answers.front();
        if (!answers.empty())
            answers.pop_front();
        return yes;
    }
    bool AskString(QWidget*, const QString&, int, QString& text) override
    {
        // An empty queue acts like a cancelled name box. This also ends a loop that keeps asking
        // because the name is taken.
        if (names.empty())
            return false;
        text = names.front();
        names.pop_front();
        return true;
    }
    bool AskPictureFile(QWidget*, QString& path) override
    {
        // The path is overwritten even when no picture is set; the empty path then counts as
        // cancelled.
        path = picture;
        return !path.isEmpty();
    }
    // Looks for a substring, so a test can name just the telling part of a message, such as a file
    // name or a cell path.
    bool Saw(const QString& part) const
    {
        for (const QString& m : messages)
            if (m.contains(part))
                return true;
        return false;
    }

    QStringList messages;
    QStringList questions;
    // Answers are used up from the front, one for each question. Tests assign the whole queue,
    // which also drops leftovers.
    std::deque<bool> answers;
    std::deque<QString> names;
    QString picture;
};

// Empty when the variable is not set, and that is what switches the picture output off.
QString RenderDir()
{
    return QString::fromLocal8Bit(qgetenv("PVX_RENDER_DIR"));
}

class DataCellDlgWidget : public CellDlgFixture
{
protected:
    // Counts through the file at path and not through db, so a template has to have reached the
    // file to be counted.
    int TemplateRows() const { return int(dbtest::RawFile(path).Count("Tbl_SubTypes")); }
    // Gives the list position for a template id, or -1 when the list has no such entry.
    int ComboIndexOf(CDataCellDlg& dlg, int id) const { return dlg.TemplateCombo()->findData(id); }
    void Render(CDataCellDlg& dlg, const QString& name)
    {
        const QString folder = RenderDir();
        if (folder.isEmpty())
            return;
        dlg.show();
        QTabBar* tabs = dlg.GetTabCtrl()->TabBar();
        for (int i = 0; i < tabs->count(); ++i) {
            // Each page is brought to the front and its pending events are run before the grab, so
            // that the picture shows that page laid out and not the one before it.
            dlg.GetTabCtrl()->SelectPageIndex(i);
            QApplication::processEvents();
            // The tab text becomes part of a file name: "#Images" turns into "images", and spaces
            // turn into underscores.
            const QString tab = tabs->tabText(i).remove('#').replace(' ', '_').toLower();
            EXPECT_TRUE(dlg.grab().save(folder + "/celldlg_" + name + "_" + tab + ".png"));
        }
        dlg.hide();
    }

    accountstest::ScopedAccountStore accounts;
    // As a fixture member it outlives the dialogs that a test body keeps on its stack, so they can
    // still ask while they are being destroyed.
    ScriptedPrompts prompts;
};

// Two cells of different kinds share one dialog: the title falls back to "---", the common name is
// still shown, both ids are listed in the order given, and the template controls are off. The same
// cell alone gets its template list back.
TEST_F(DataCellDlgWidget, ControlsShowCaptionIdsTemplatesAndPages)
{
    CDataCell* a = AddCell(point1D, DCK_Wideband, "Bearing");
    CDataCell* b = AddCell(point1D, DCK_Spec, "Bearing");
    // Set before either dialog is built, since the second one has to open with this template
    // selected.
    a->SubType = 2;
    CDataCellDlg mixed(nullptr, {a, b}, nullptr);
    EXPECT_EQ(mixed.windowTitle(), "---");
    EXPECT_EQ(mixed.NameEdit()->text(), "Bearing");
    EXPECT_EQ(mixed.IdLabel()->text(), QStringLiteral("[ID: %1, %2]").arg(a->ID).arg(b->ID));
    EXPECT_FALSE(mixed.TemplateCombo()->isEnabled());
    EXPECT_FALSE(mixed.SaveTemplateButton()->isEnabled());
    ASSERT_NE(mixed.ParamsPage(), nullptr);
    EXPECT_EQ(mixed.ImagesPage(), nullptr);

    CDataCellDlg one(nullptr, {a}, nullptr);
    EXPECT_EQ(one.TemplateCombo()->currentData().toInt(), 2);
    EXPECT_TRUE(one.TemplateCombo()->isEnabled());
    // A selected template is not enough to allow deleting: number 2 leaves the button off, while a
    // template saved by the user turns it on in SaveAsTemplateAsksAgainForATakenName.
    EXPECT_FALSE(one.DeleteTemplateButton()->isEnabled());
}

TEST_F(DataCellDlgWidget, OkWithoutTheRightWritesNothing)
{
    // A second store with accounts switched on, on top of the fixture's own, takes the right away
    // for this test. With the fixture's store alone, other tests get as far as Done.
    accountstest::ScopedAccountStore locked(accountstest::ScopedAccountStore::Mode::AccountsOn);
    CDataCell* cell = AddCell(point1D, DCK_Wideband, "w");
    CDataCellDlg dlg(nullptr, {cell}, nullptr);
    dlg.NameEdit()->setText("renamed");
    // Refused is the answer for a missing right; Stay is the one for a bad value. Here neither the
    // cell in memory nor its row in the file may take the new name.
    EXPECT_EQ(dlg.OnOk(), DataCellDlgOk::Result::Refused);
    EXPECT_EQ(cell->Name, "w");
    EXPECT_EQ(dbtest::RawFile(path).Count("Tbl_Cell", "Name = 'renamed'"), 0);
    EXPECT_TRUE(prompts.Saw(g_strCommon.msgNoPremision));

    const int before = TemplateRows();
    // A name is queued only to prove that it is not fetched: the right must be checked before the
    // user is asked, so the queue still holds one entry afterwards.
    prompts.names = {"mine"};
    dlg.OnSaveTemplate();
    EXPECT_EQ(TemplateRows(), before);
    EXPECT_TRUE(prompts.names.size() == 1u) << "asked for a name without the right";
}

TEST_F(DataCellDlgWidget, OkStoresNameAndChangedRowsInTheFile)
{
    CDataCell* cell = AddCell(point1D, DCK_Spec, "s");
    CDataCellDlg dlg(nullptr, {cell}, nullptr);
    dlg.ParamsPage()->OnInitDialog();
    CellParamRows& rows = dlg.ParamsPage()->Rows();
    // The row is looked up by its kind, so the test does not depend on where the row stands in the
    // grid.
    dlg.ParamsPage()->OnRowEdited(rows.FindRow(ParamRowKind::Lines), "3200");
    dlg.NameEdit()->setText("Motor 'A'");
    ASSERT_EQ(dlg.OnOk(), DataCellDlgOk::Result::Done);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // Single quotes are stored as tildes, so "Motor 'A'" is found in the file as "Motor ~A~".
    EXPECT_EQ(dbtest::RawFile(path).Count("Tbl_Cell", "Name = 'Motor ~A~'"), 1);
    EXPECT_EQ(cell->GetLines(), 3200);
    // After the write the file must still open as a database, here under a second name.
    std::unique_ptr<DB_SQLite> second = dbtest::OpenDbFile("again", path, &sink);
    ASSERT_NE(second, nullptr);
}

TEST_F(DataCellDlgWidget, CancelWritesNothingIntoTheCells)
{
    CDataCell* cell = AddCell(point1D, DCK_Spec, "s");
    // Taken before the dialog exists, so a change made while building the dialog would show up as
    // well.
    const QByteArray before = StoredConditions(cell);
    CDataCellDlg dlg(nullptr, {cell}, nullptr);
    // The edits go into the rows that the dialog holds. They reach the cell with OnOk, and reject
    // has to drop them.
    CellParamRows& rows = dlg.ParamsPage()->Rows();
    dlg.ParamsPage()->OnRowEdited(rows.FindRow(ParamRowKind::Lines), "6400");
    dlg.ParamsPage()->OnRowEdited(rows.FindRow(ParamRowKind::Range), "5000");
    dlg.NameEdit()->setText("other");
    dlg.reject();
    EXPECT_EQ(cell->Name, "s");
    EXPECT_EQ(StoredConditions(cell), before);
    EXPECT_EQ(dbtest::RawFile(path).Count("Tbl_Cell", "Name = 'other'"), 0);
}

// Sends the value through the grid's own editor instead of calling OnRowEdited, then presses OK at
// once. An edit that was merely queued as an event would be lost here.
TEST_F(DataCellDlgWidget, AnEditCommittedByTheOkClickIsStored)
{
    CDataCell* cell = AddCell(point1D, DCK_Spec, "s");
    CDataCellDlg dlg(nullptr, {cell}, nullptr);
    const int row = dlg.ParamsPage()->Rows().FindRow(ParamRowKind::Lines);
    // The position found in Rows is used for the grid as well, so both must keep the same order.
    // The cast gives null if the property at that position takes no editor text.
    auto* editor = dynamic_cast<ICallBack*>(dlg.ParamsPage()->Grid()->PropertyAt(row));
    ASSERT_NE(editor, nullptr);
    // The editor hands its text over on its way out; no event loop runs before OK.
    editor->OnEditorText("6400");
    ASSERT_EQ(dlg.OnOk(), DataCellDlgOk::Result::Done);
    EXPECT_EQ(cell->GetLines(), 6400);
}

TEST_F(DataCellDlgWidget, OkRefusesANonNumberAlsoFromAnotherPage)
{
    CDataCell* cell = AddCell(point1D, DCK_Spec, "s");
    const float range = cell->GetFmax();
    CDataCellDlg dlg(nullptr, {cell}, nullptr);
    dlg.ParamsPage()->OnInitDialog();
    CellParamRows& rows = dlg.ParamsPage()->Rows();
    dlg.ParamsPage()->OnRowEdited(rows.FindRow(ParamRowKind::Range), "lots");
    // Hidden as if another tab were in front: OK has to check every page's input, not just the
    // visible page.
    dlg.ParamsPage()->hide();
    // Stay keeps the dialog open so that the user can correct the text, and the cell keeps its old
    // range.
    EXPECT_EQ(dlg.OnOk(), DataCellDlgOk::Result::Stay);
    EXPECT_TRUE(prompts.Saw("Not a valid value 'lots' in property 'Range[Hz]'."));
    EXPECT_FLOAT_EQ(cell->GetFmax(), range);
}

TEST_F(DataCellDlgWidget, SaveAsTemplateAsksAgainForATakenName)
{
    CDataCell* cell = AddCell(point1D, DCK_Wideband, "w");
    CDataCellDlg dlg(nullptr, {cell}, nullptr);
    // Read from the database instead of typed in, so the test keeps working if that template gets
    // another name.
    const QString taken = db->FindSubType(2)->Name;
    const int before = TemplateRows();
    // The first name is refused with a message and the question comes again; the second one is
    // free. The row count must therefore grow by exactly one.
    prompts.names = {taken, "Quiet pump"};
    dlg.OnSaveTemplate();
    EXPECT_TRUE(prompts.Saw(g_strCellDlg.SubtypeExists));
    EXPECT_TRUE(prompts.Saw(g_strCellDlg.SubtypeSaved));
    ASSERT_EQ(TemplateRows(), before + 1);
    const SubTypeRec* rec = db->FindSubTypeByName("Quiet pump");
    ASSERT_NE(rec, nullptr);
    // The list and the parameter page each keep a template id, and both must move to the new one.
    EXPECT_EQ(dlg.TemplateCombo()->currentData().toInt(), rec->ID);
    EXPECT_EQ(dlg.ParamsPage()->GetTemplateId(), rec->ID);
    EXPECT_TRUE(dlg.DeleteTemplateButton()->isEnabled());

    // Cancelled dialog: the template stays, the cell keeps its old template id.
    dlg.reject();
    // Saving a template writes to the file at once, but giving it to the cell waits for OK. After
    // reject the cell is therefore still at 0.
    EXPECT_EQ(cell->SubType, 0);
    EXPECT_EQ(TemplateRows(), before + 1);
}

TEST_F(DataCellDlgWidget, DeleteTemplateRefusesDefaultsAndUsedOnes)
{
    CDataCell* cell = AddCell(point1D, DCK_Time, "t");
    // Goes in as -1 and comes back as the id of the new template.
    int id = -1;
    MeasConditionsBlock block{};
    CellMeasDef def;
    // The template is filled with the cell's own conditions, so it fits the kind of cell the
    // dialog shows and can be found in its list.
    ASSERT_TRUE(cell->GetMeasConditions(def));
    def.WriteTo(block.data());
    ASSERT_TRUE(db->SaveSubType(id, "custom", block));
    // An id beyond 14 cannot be mistaken for the 11 that the first case selects.
    ASSERT_GT(id, 14);
    // The cell using the template sits on another point, so the search for users has to go beyond
    // the cell in the dialog. The expected message names it by its full path.
    CDataCell* user = AddCell(point2D, DCK_Time, "user");
    user->SubType = id;

    struct Case
    {
        const char* name;
        int selectId;
        bool userKeeps;
        std::deque<bool> answers;
        bool deleted;
        // An empty text means that the case does not check the messages.
        QString message;
    };
    // The order matters: the last case really deletes the template, and a later case could no
    // longer select it. The two refused cases have a Yes queued, so the refusal cannot come from a
    // missing answer.
    const Case cases[] = {
        {"a default template", 11, true, {true}, false, g_strCellDlg.SubtypeDeleteDeflt},
        {"used by another cell", id, true, {true}, false, "Plant\\Pump\\P2\\user"},
        {"answered No", id, false, {false}, false, QString()},
        {"unused after Yes", id, false, {true}, true, QString()},
    };
    for (const Case& c : cases) {
        // Set again for each case, before the dialog is built; 0 takes the template away from the
        // other cell.
        user->SubType = c.userKeeps ? id : 0;
        prompts.messages.clear();
        prompts.answers = c.answers;
        CDataCellDlg dlg(nullptr, {cell}, nullptr);
        const int index = ComboIndexOf(dlg, c.selectId);
        ASSERT_GE(index, 0) << c.name;
        dlg.TemplateCombo()->setCurrentIndex(index);
        dlg.OnDeleteTemplate();
        // Compares two truth values: a missing record has to go with deleted being true, and a
        // record still there with false.
        EXPECT_EQ(db->FindSubType(id) == nullptr, c.deleted) << c.name;
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(prompts.Saw(c.message)) << c.name << ": " << prompts.messages.join("|").toStdString();
        }
        if (c.deleted) {
            // After the delete the list falls back to its first entry, and the deleted id is gone
            // from it.
            EXPECT_EQ(dlg.TemplateCombo()->currentIndex(), 0);
            EXPECT_EQ(ComboIndexOf(dlg, id), -1);
        }
    }
    EXPECT_EQ(dbtest::RawFile(path).Count("Tbl_SubTypes", QStringLiteral("ID = %1").arg(id)), 0);
}

TEST_F(DataCellDlgWidget, ChoosingATemplateAsksForSavedCellsOnly)
{
    CDataCell* saved = AddCell(point1D, DCK_Wideband, "saved");
    // Made with an extra false, this is the new cell of the table, the one that gets its template
    // without a question.
    CDataCell* fresh = AddCell(point1D, DCK_Wideband, "new", false);
    struct Case
    {
        const char* name;
        CDataCell* cell;
        std::deque<bool> answers;
        int questions;
        // A template id, not a list position. After No it is 0 again, because the choice has to be
        // taken back.
        int selected;
    };
    const Case cases[] = {
        {"saved, No", saved, {false}, 1, 0},
        {"saved, Yes", saved, {true}, 1, 2},
        {"new cell", fresh, {}, 0, 2},
    };
    for (const Case& c : cases) {
        prompts.questions.clear();
        prompts.answers = c.answers;
        CDataCellDlg dlg(nullptr, {c.cell}, nullptr);
        // OnTemplateChosen has no argument and works from the selected entry, so the selection
        // must be made first.
        dlg.TemplateCombo()->setCurrentIndex(ComboIndexOf(dlg, 2));
        dlg.OnTemplateChosen();
        EXPECT_EQ(prompts.questions.size(), c.questions) << c.name;
        EXPECT_EQ(dlg.TemplateCombo()->currentData().toInt(), c.selected) << c.name;
        // After No the page must agree with the list as well, or OK could store a template that
        // the list does not show.
        EXPECT_EQ(dlg.ParamsPage()->GetTemplateId(), c.selected) << c.name;
    }
}

TEST_F(DataCellDlgWidget, ImageCellsGetTheImagePageOnly)
{
    // Installed before the first picture is added from a file, as in RenderedForALook.
    CellImageRows::InstallFileEncoder();
    // AddCell returns the base type, while reading the pictures back needs the image cell.
    auto* front = dynamic_cast<CDataCellImg*>(AddCell(point1D, DCK_Img, "front"));
    ASSERT_NE(front, nullptr);
    QImage picture(64, 48, QImage::Format_ARGB32);
    picture.fill(Qt::darkYellow);
    const QString file = dir.filePath("belt.png");
    ASSERT_TRUE(picture.save(file));
    {
        // The dialog lives in a block of its own, so the pictures read afterwards come from the
        // cell and not from rows the dialog still holds.
        CDataCellDlg dlg(nullptr, {front}, nullptr);
        ASSERT_NE(dlg.ImagesPage(), nullptr);
        EXPECT_EQ(dlg.ParamsPage(), nullptr);
        EXPECT_EQ(dlg.GetTabCtrl()->GetCurrentPageName(), "#Images");
        prompts.picture = file;
        dlg.ImagesPage()->OnAddFromFile();
        // The second file does not exist. It must give a message, add no row and not keep OK from
        // storing the first picture.
        prompts.picture = dir.filePath("missing.png");
        dlg.ImagesPage()->OnAddFromFile();
        EXPECT_TRUE(prompts.Saw("File not found!!!"));
        ASSERT_EQ(dlg.OnOk(), DataCellDlgOk::Result::Done);
    }
    std::vector<CellImageInfo> images;
    ASSERT_TRUE(front->ListImages(images));
    ASSERT_EQ(images.size(), 1u);
    // The picture is named after its file without the extension: belt.png becomes "belt".
    EXPECT_EQ(images[0].Name, "belt");
}

TEST_F(DataCellDlgWidget, RenderedForALook)
{
    // Without a folder the test passes at once and creates no cells.
    if (RenderDir().isEmpty())
        return;
    // Saving a picture does not create folders, so the path is made first; mkpath is content if it
    // is already there.
    QDir().mkpath(RenderDir());
    CellImageRows::InstallFileEncoder();
    CDataCell* spec = AddCell(point2D, DCK_Spec, "Motor DE spectrum");
    spec->SetLines(1600);
    spec->SetFmax(1000.0f);
    spec->SetAverages(4);
    spec->SetOverlap(50.0f);
    CDataCell* wide = AddCell(point1D, DCK_Wideband, "Motor DE velocity");
    wide->SubType = 1;
    CDataCell* wide2 = AddCell(point1D, DCK_Wideband, "Motor NDE velocity");
    // Gives the second wideband cell a range of its own, so the picture of both together has cells
    // that were set up differently.
    wide2->SetBandFmax(2000.0f);
    auto* image = dynamic_cast<CDataCellImg*>(AddCell(point1D, DCK_Img, "Coupling photos"));
    ASSERT_NE(image, nullptr);
    {
        // Puts a picture into the cell without a dialog. ApplyChanges has to come before the image
        // dialog is built, as until then the picture is only in these rows.
        CellImageRows rows({image});
        QImage picture(320, 240, QImage::Format_ARGB32);
        picture.fill(Qt::darkGreen);
        ASSERT_TRUE(picture.save(dir.filePath("coupling.png")));
        ASSERT_EQ(rows.AddFile(dir.filePath("coupling.png")), CellImageRows::AddResult::Added);
        ASSERT_TRUE(rows.ApplyChanges());
    }
    {
        CDataCellDlg dlg(nullptr, {spec}, nullptr);
        Render(dlg, "spectrum");
    }
    {
        CDataCellDlg dlg(nullptr, {wide}, nullptr);
        Render(dlg, "wideband");
    }
    {
        CDataCellDlg dlg(nullptr, {wide, wide2}, nullptr);
        Render(dlg, "two_wideband");
    }
    {
        CDataCellDlg dlg(nullptr, {wide, spec}, nullptr);
        Render(dlg, "mixed");
    }
    {
        CDataCellDlg dlg(nullptr, {image}, nullptr);
        Render(dlg, "image");
    }
    // Drawn on its own, because ScriptedPrompts answers the name question without opening a box.
    CEditInput box(nullptr, g_strCellDlg.SubtypeEnterName, 50, "Quiet pump");
    box.show();
    EXPECT_TRUE(box.grab().save(RenderDir() + "/celldlg_template_name.png"));
}

} // namespace

namespace {

// What a user must read of one control: its text, and for a list every entry.
QStringList ShownTexts(QWidget* w)
{
    if (auto* label = qobject_cast<QLabel*>(w))
        return {label->text()};
    if (auto* box = qobject_cast<QCheckBox*>(w))
        return {box->text()};
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return {edit->text()};
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        QStringList items;
        // Any entry may become the selected one, so the width has to do for all of them.
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }
    // An empty list marks a control without text, which the test leaves out. A label with empty
    // text gives a list of one empty string and stays in.
    return {};
}

// The room a control gives its text.
QRect TextRoom(QWidget* w)
{
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        // initFrom fills in only what all widgets share, such as size, font and state. Whether the
        // list can be edited must be added by hand, and the style may place the text field by it.
        option.editable = combo->isEditable();
        return combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    }
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
        QStyleOptionButton option;
        option.initFrom(box);
        // The part beside the check mark, since the whole widget would count the mark as room for
        // text.
        return box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->rect().adjusted(4, 2, -4, -2);
    return w->contentsRect();
}

} // namespace

// The Online page of one wideband cell in an online database, opened by a
// click on its tab in the dialog at the size it opens with, with the usual
// font and a larger one: every label, list, edit and check box is as high as
// its font's text and as wide as its texts, lies inside the page and overlaps
// no other.
TEST_F(DataCellDlgWidget, TheOnlinePageShowsEveryRowWhole)
{
    // Done before the dialog is built, since the test needs its Online tab.
    ASSERT_TRUE(db->SetOnlineDb(1));
    CDataCell* wide = AddCell(point1D, DCK_Wideband, "Motor DE velocity");
    // The font belongs to the whole application, so it is kept here and put back at the end for
    // the tests that follow.
    const QFont usual = QApplication::font();
    for (const double scale : {1.0, 1.5}) {
        SCOPED_TRACE(scale);
        QFont font = usual;
        font.setPointSizeF(usual.pointSizeF() * scale);
        // Set before the dialog is created, so that its controls are measured and laid out with
        // this font from the start.
        QApplication::setFont(font);
        CDataCellDlg dlg(nullptr, {wide}, nullptr);
        dlg.show();
        QApplication::processEvents();
        // The same size is expected for both fonts, so the larger text has to fit without a larger
        // window.
        EXPECT_EQ(dlg.size(), QSize(640, 440)) << "the size the dialog opens with";
        QTabBar* tabs = dlg.GetTabCtrl()->TabBar();
        int online = -1;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == "Online")
                online = i;
        ASSERT_GE(online, 0);
        // A real click in the middle of the tab takes the same way as a user's, unlike
        // SelectPageIndex in Render.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(online).center());
        QApplication::processEvents();
        ASSERT_EQ(dlg.GetTabCtrl()->GetCurrentPageName(), "Online");
        QWidget* page = nullptr;
        // The page is found by its class name and by being visible, which also proves that the
        // click brought it to the front.
        for (QWidget* w : dlg.findChildren<QWidget*>())
            if (w->inherits("CellOnline") && w->isVisible())
                page = w;
        ASSERT_NE(page, nullptr);
        // Taken before the checks below, so a layout that fails them still leaves a picture. The
        // files end in _1.png and _1.5.png.
        if (!RenderDir().isEmpty()) {
            EXPECT_TRUE(dlg.grab().save(RenderDir() + QStringLiteral("/celldlg_online_page_%1.png").arg(scale)));
        }

        std::vector<QWidget*> controls;
        // Only direct children count. An edit field inside an editable list would otherwise be
        // reported as overlapping its own list.
        for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisible() && !ShownTexts(w).isEmpty())
                controls.push_back(w);
        // Keeps the checks below from passing on a page that is nearly empty.
        ASSERT_GE(controls.size(), 13u * 2) << "the loop and relay rows";
        QStringList seen;
        for (QWidget* w : controls) {
            const QFontMetrics metrics(w->font());
            const QRect room = TextRoom(w);
            const QString name = ShownTexts(w).value(0);
            // Only the first text of each control is kept, so the two searches after the loop see
            // a list by its first entry.
            seen << name;
            SCOPED_TRACE(name.toStdString());
            EXPECT_GE(room.height(), metrics.height()) << "as high as its text";
            for (const QString& text : ShownTexts(w))
                EXPECT_GE(room.width(), metrics.horizontalAdvance(text)) << text.toStdString();
            EXPECT_TRUE(page->rect().contains(w->geometry())) << "inside the page";
            // Both rectangles are in the page's coordinates because the controls share one parent.
            // Controls that merely touch do not intersect: one of width 10 at 0 ends at pixel 9,
            // and the next may start at 10.
            for (QWidget* other : controls) {
                if (other != w) {
                    EXPECT_FALSE(w->geometry().intersects(other->geometry()))
                        << "overlaps " << ShownTexts(other).value(0).toStdString();
                }
            }
        }
        EXPECT_TRUE(seen.contains("Not Assigned"));
        EXPECT_TRUE(seen.contains(OnlineSettingsRows::CurrentText(3.5)));
    }
    QApplication::setFont(usual);
}
