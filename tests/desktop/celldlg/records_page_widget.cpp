// The stored-records page, the static-value editor and the cell's bands page
// inside the data-cell dialog, with pictures for a look.

#include "desktop/celldlg/CellDlgFixture.h"

#include "celldlg/CellEditData.h"
#include "common/NumericHelpers.h"
#include "celldlg/DataCellDlg.h"
#include "celldlg/EditStaticData.h"
#include "celldlg/limits/CellBands.h"

#include "app/controls/MyTabCtrl.h"
#include "app/controls/OneValueDialogs.h"
#include "app/controls/PropertyItems.h"
#include "model/BandXml.h"
#include "model/CellAlarms.h"
#include "model/LimitsPack.h"
#include "tree/itemdlg/TreeDlgPages.h"
#include "model/dbinterface/I_Db.h"
#include "settings/StrCellDlg.h"
#include "settings/StrCommon.h"
#include "support/AccountsTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <limits>
#include <tuple>

namespace {

// Times are counted in ticks of 100 ns, as in a Windows FILETIME, which makes ten million to the
// second.
constexpr int64_t kSecond = 10000000;
// A fixed start keeps the expected times independent of the clock. The product is about 7.8e15 and
// needs 64-bit arithmetic, hence the LL.
const int64_t kBase = int64_t(kFileTimeEpoch2000) + 9000LL * 86400 * kSecond;

// Empty when the variable is not set, which switches the pictures off.
QString RenderDir()
{
    return QString::fromLocal8Bit(qgetenv("PVX_RENDER_DIR"));
}

// Without a picture directory this returns before showing the widget, so a test that needs a
// visible window has to call show itself. Events are processed before the grab so that layout and
// pending updates are done. A picture that cannot be saved fails the test.
void Render(QWidget& w, const QString& name)
{
    if (RenderDir().isEmpty())
        return;
    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(RenderDir() + "/" + name + ".png"));
}

class RecordsPageWidget : public CellDlgFixture
{
protected:
    // The edit hook is static and would outlive the test. Clearing it here also covers a test that
    // an ASSERT ended early.
    void TearDown() override
    {
        CellEditData::SetEditHook({});
        CellDlgFixture::TearDown();
    }
    // Stores count values one hour apart in rising time order, so row i has the time kBase plus i
    // hours. Values repeat after 37 rows: row 2 gets 0.0022 and row 37 gets 0.002 again. Rows 0,
    // 5, 10 and so on carry the largest double in place of a speed, which gives the pages both
    // kinds of row to show.
    CDataCell* CellWithValues(int count)
    {
        CDataCell* cell = AddCell(point1D, DCK_Wideband, QStringLiteral("Motor DE velocity"));
        std::vector<StatValue> values(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            values[size_t(i)].Time = kBase + int64_t(i) * 3600 * kSecond;
            values[size_t(i)].Value = 0.002 + 0.0001 * (i % 37);
            values[size_t(i)].SpeedHz = i % 5 == 0 ? std::numeric_limits<double>::max() : 24.6;
            values[size_t(i)].Mark = 1;
        }
        int n = count;
        EXPECT_TRUE(db->SaveStatValues(cell, values.data(), n, nullptr, 0, 100));
        return cell;
    }
    accountstest::ScopedAccountStore accounts;
};

TEST_F(RecordsPageWidget, DataPageListsDeletesAndWritesOnlyOnOk)
{
    CDataCell* cell = CellWithValues(1000);
    {
        // The inner scope destroys this dialog without OnOk. That is the cancel case, and it must
        // be over before the file is read below.
        CDataCellDlg dlg(nullptr, {cell}, nullptr);
        CellEditData* page = dlg.EditDataPage();
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->List()->model()->rowCount(), 1000);
        EXPECT_TRUE(page->NewButton()->isEnabled());
        // isVisibleTo asks whether the button would show if the page did. Plain isVisible would be
        // false for every button here, as the dialog is not shown yet.
        EXPECT_FALSE(page->AnalyzeButton()->isVisibleTo(page));
        dlg.show();
        QApplication::processEvents();
        dlg.GetTabCtrl()->SelectPage(g_strCommon.Data);
        Render(dlg, "records_page_1000");
        // These are the last three of 1000 rows. After deleting them the rows run from 0 to 996,
        // so the selection has to move back to 996.
        page->SelectRows({997, 998, 999});
        page->OnDelete();
        EXPECT_EQ(page->List()->model()->rowCount(), 997);
        EXPECT_EQ(page->SelectedRows(), std::vector<int>{996}) << "the new last row";
        // Cancel: nothing reaches the file.
    }
    StatValue* values = nullptr;
    int count = 0;
    // Reads past the dialog, straight from the database. The array is allocated for the caller,
    // who releases it with delete[].
    ASSERT_TRUE(db->ReadAllStatValues(cell, values, count, nullptr, 0, 0));
    delete[] values;
    EXPECT_EQ(count, 1000);

    CDataCellDlg dlg(nullptr, {cell}, nullptr);
    CellEditData* page = dlg.EditDataPage();
    // Deleting rows 0 and 1 moves the value of hour 2 up to row 0. The edit that follows must hit
    // that one, which the time check at the end proves: 998 values are left and the first is at
    // kBase plus two hours.
    page->SelectRows({0, 1});
    page->OnDelete();
    // Takes the place of the editor window, with true standing for its OK. The time flag is set to
    // false and the stored time is expected to stay as it was.
    CellEditData::SetEditHook([](const CDataCell*, StatValue& v, bool several, int& speed, bool& time) {
        EXPECT_FALSE(several);
        v.Value = 0.5;
        speed = 1;
        time = false;
        return true;
    });
    page->SelectRows({0});
    page->OnEdit();
    // Both the deletion and the edit are held in the page until this call writes them.
    ASSERT_EQ(dlg.OnOk(), DataCellDlgOk::Result::Done);
    ASSERT_TRUE(db->ReadAllStatValues(cell, values, count, nullptr, 0, 0));
    ASSERT_EQ(count, 998);
    EXPECT_EQ(values[0].Value, 0.5);
    EXPECT_EQ(values[0].Time, kBase + 2 * 3600 * kSecond);
    delete[] values;
}

TEST_F(RecordsPageWidget, EditorOfOneAndOfSeveralRows)
{
    CDataCell* cell = CellWithValues(3);
    StatValue value;
    value.Time = kBase;
    value.Value = 0.0042;
    value.SpeedHz = 24.6;
    {
        // For a single row the value can be edited and the time needs no check box.
        EditStaticData_Dlg one(cell, &value, nullptr, false);
        EXPECT_TRUE(one.ValueEdit()->isVisibleTo(&one));
        EXPECT_FALSE(one.TimeBox()->isVisibleTo(&one));
        EXPECT_EQ(one.SpeedCheckState(), 1);
        Render(one, "static_value_editor");
    }
    // For several rows the value field is gone, and the time gets a check box that starts out
    // disabled together with its date field.
    EditStaticData_Dlg several(cell, &value, nullptr, true);
    EXPECT_FALSE(several.ValueEdit()->isVisibleTo(&several));
    EXPECT_TRUE(several.TimeBox()->isVisibleTo(&several));
    EXPECT_FALSE(several.TimeBox()->isEnabled());
    EXPECT_FALSE(several.DatePicker()->isEnabled());
    // The same 24.6 Hz gave state 1 for a single row. With several rows the state is 2 and the
    // speed field is disabled.
    EXPECT_EQ(several.SpeedCheckState(), 2);
    EXPECT_FALSE(several.SpeedEdit()->isEnabled());
    Render(several, "static_value_editor_several");
}

TEST_F(RecordsPageWidget, BandsPageOfASpectrumCell)
{
    BandList machineBands;
    auto shaft = std::make_unique<BandXml>();
    shaft->guid = QStringLiteral("g-shaft");
    shaft->name = QStringLiteral("1x shaft");
    shaft->min = 20;
    shaft->max = 30;
    shaft->unit = 1;
    shaft->detectTp = 1;
    machineBands.push_back(std::move(shaft));
    // This band belongs to the machine above the cell and is not in the cell's own list.
    machine->SetBands(machineBands);
    CDataCell* spectrum = AddCell(point2D, DCK_Spec, QStringLiteral("Motor DE spectrum"));
    BandList own;
    for (const auto& [guid, name, min, max] : {std::tuple{"g-bpfo", "BPFO", 80.0, 95.0},
                                               std::tuple{"g-gear", "Gear mesh", 400.0, 450.0}}) {
        auto b = std::make_unique<BandXml>();
        b->guid = QString::fromUtf8(guid);
        b->name = QString::fromUtf8(name);
        b->min = min;
        b->max = max;
        b->unit = 1;
        b->detectTp = 7;
        own.push_back(std::move(b));
    }
    spectrum->SetBands(own);
    CDataCellDlg dlg(nullptr, {spectrum}, nullptr);
    CellBands* page = dlg.BandsPage();
    ASSERT_NE(page, nullptr);
    std::vector<CStringPair> used;
    ASSERT_TRUE(dlg.GetUsedBands(used));
    // One band from the machine and two of the cell itself. The machine's band comes first, and
    // each pair holds the name before the guid.
    ASSERT_EQ(used.size(), 3u);
    EXPECT_EQ(used[0], CStringPair(QStringLiteral("1x shaft"), QStringLiteral("g-shaft")));
    dlg.show();
    QApplication::processEvents();
    dlg.GetTabCtrl()->SelectPage(g_strBands.Bands);
    Render(dlg, "cell_bands_page");
}

TEST_F(RecordsPageWidget, BandsThatPacksUseAskBeforeSwitchingOffAndStayOnDelete)
{
    CDataCell* spectrum = AddCell(point2D, DCK_Spec, QStringLiteral("Spectrum"));
    BandList own;
    for (const char* guid : {"g-a", "g-b"}) {
        auto b = std::make_unique<BandXml>();
        b->guid = QString::fromUtf8(guid);
        // Turning one side into a std::string compares the characters. Two plain char pointers
        // would be compared by address.
        b->name = guid == std::string("g-a") ? QStringLiteral("A band") : QStringLiteral("B band");
        b->min = 10;
        b->max = 20;
        b->unit = 1;
        b->detectTp = 1;
        own.push_back(std::move(b));
    }
    spectrum->SetBands(own);
    LimPackVect packs;
    LimitsPack* pack = packs.limVect.AddNew();
    pack->guid = QStringLiteral("p");
    // The link from a pack to its band is the guid, not the name. Only "g-a" is in use, so "B
    // band" stays free.
    pack->bandGuid = QStringLiteral("g-a");
    SetLimPackVect(spectrum, packs);

    QStringList asked;
    bool answer = false;
    // The lambda reads answer when it is called, so setting the variable later changes the reply
    // without a new hook. It also refers to locals of this test and therefore must be removed
    // before they go.
    TreeDlgPrompts::SetQuestion([&](QWidget*, const QString&, const QString& text) {
        asked << text;
        return answer;
    });
    QStringList shown;
    SetDialogMessageHook([&](QWidget*, QMessageBox::Icon, const QString&, const QString& text) { shown << text; });

    CDataCellDlg dlg(nullptr, {spectrum}, nullptr);
    CellBands* page = dlg.BandsPage();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(dlg.SpecLimitsPage(), nullptr);
    // Asking whether the cell in column 0 can be edited is what brings up the question, so each
    // such call on a used band counts as one prompt.
    EXPECT_FALSE(page->CanEditCell(0, 0)) << "No keeps the band on";
    EXPECT_TRUE(page->CanEditCell(1, 0)) << "a band no pack uses switches off without a question";
    answer = true;
    EXPECT_TRUE(page->CanEditCell(0, 0));
    // Row 0 was asked about twice, once for each answer. Row 1 added nothing.
    EXPECT_EQ(asked, (QStringList{g_strBands.Msg_BndUsedInLimPck, g_strBands.Msg_BndUsedInLimPck}));

    page->Grid()->SelectRow(0);
    // Deleting is stricter than switching off: the answer is still yes here, yet the used band
    // stays and a message names it.
    page->OnDelete();
    ASSERT_EQ(page->Grid()->RowCount(), 2) << "the band a pack uses stays";
    ASSERT_EQ(shown.size(), 1);
    // The names follow a blank line, each ending in a line break, so the list holds just this one
    // band.
    EXPECT_TRUE(shown.front().endsWith(QStringLiteral("\n\nA band\n")));
    page->Grid()->SelectRow(1);
    page->OnDelete();
    EXPECT_EQ(page->Grid()->RowCount(), 1);

    // The maximum of the band the pack uses, changed in the grid.
    static_cast<CEditDblProperty*>(page->Grid()->RowAt(0)->CellAt(3))->value = 30;
    bool changed = false;
    bool reevaluate = false;
    // The maximum went from 20 to 30. A pack evaluates this band, so the change has to raise the
    // second flag too.
    ASSERT_TRUE(page->ApplyChanges(changed, reevaluate));
    EXPECT_TRUE(changed);
    EXPECT_TRUE(reevaluate);
    BandList stored;
    // Reads the cell instead of the grid, to show that the deletion and the new maximum both
    // reached it.
    spectrum->GetBands(stored, true);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front()->max, 30);
    // Both hooks hold references to locals of this test and would dangle after it.
    SetDialogMessageHook({});
    TreeDlgPrompts::SetQuestion({});
}

} // namespace

TEST_F(RecordsPageWidget, DeveloperButtonOnlyWhileTheKeyLeftOfOneIsHeld)
{
    CDataCell* cell = CellWithValues(3);
    for (const bool held : {false, true}) {
        // The hook is set before the dialog is built, so the held key is already known when the
        // page decides about its button.
        SetKeyStateHook([held](ModifierKey key) { return held && key == ModifierKey::Grave; });
        CDataCellDlg dlg(nullptr, {cell}, nullptr);
        CellEditData* page = dlg.EditDataPage();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->MultiplyButton()->isVisibleTo(page), held);
    }
    SetKeyStateHook(nullptr);
}

// The Data tab, clicked open in the dialog at the size it opens with, for one
// cell and for two (which adds the cell's column): every column title
// ("Instrument" last) and every value of the rows in view is whole.
TEST_F(RecordsPageWidget, DataPageShowsEveryTitleAndValueWhole)
{
    // Of these 40 rows the first 20 are measured, which include four rows without a speed.
    CDataCell* first = CellWithValues(40);
    CDataCell* second = AddCell(point1D, DCK_Wideband, QStringLiteral("Motor NDE velocity"));
    const std::vector<std::vector<CDataCell*>> selections = {{first}, {first, second}};
    for (const std::vector<CDataCell*>& cells : selections) {
        SCOPED_TRACE(cells.size());
        CDataCellDlg dlg(nullptr, cells, nullptr);
        dlg.show();
        QApplication::processEvents();
        // The page is opened with a real click on its tab, the way a user gets there, and not
        // through SelectPage.
        QTabBar* tabs = dlg.GetTabCtrl()->TabBar();
        int data = -1;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == g_strCommon.Data)
                data = i;
        // Stops here when no tab has the title, because tabRect(-1) gives no place to click.
        ASSERT_GE(data, 0);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(data).center());
        QApplication::processEvents();
        CellEditData* page = dlg.EditDataPage();
        // The dialog is on screen by now, so plain isVisible is right: it holds only if the click
        // brought this page to the front.
        ASSERT_TRUE(page && page->isVisible());
        Render(dlg, QStringLiteral("records_page_titles_%1").arg(cells.size()));
        QTableView* list = page->List();
        QHeaderView* header = list->horizontalHeader();
        // Titles and cells may use different fonts, so each text is measured with the metrics of
        // the part that draws it.
        const QFontMetrics titleFont = header->fontMetrics();
        const QFontMetrics cellFont = list->fontMetrics();
        QStringList titles;
        for (int column = 0; column < list->model()->columnCount(); ++column) {
            const QString title = list->model()->headerData(column, Qt::Horizontal).toString();
            titles << title;
            SCOPED_TRACE(title.toStdString());
            // Six pixels are kept for the margins: a title 80 pixels wide needs a column of at
            // least 86.
            EXPECT_GE(header->sectionSize(column), titleFont.horizontalAdvance(title) + 6);
            for (int row = 0; row < list->model()->rowCount() && row < 20; ++row) {
                const QString text = list->model()->index(row, column).data().toString();
                EXPECT_GE(header->sectionSize(column), cellFont.horizontalAdvance(text) + 6) << text.toStdString();
            }
        }
        EXPECT_EQ(titles.back(), g_strCommon.Instrument);
        dlg.reject();
    }
}
