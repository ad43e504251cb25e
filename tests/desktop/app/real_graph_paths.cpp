// The real program off its main road: an export chosen by its file type, a new
// cell without readings, a settings change under an open graph, fine wheel
// steps and the picture's save folder. Everything goes through input on the
// real main frame; the test only reads widgets, files and canvas layers.
#include "RealProgramKit.h"
#include "DialogAnswerer.h"

#include "app/MainFrameCommands.h"
#include "dbwindow/DbCommands.h"
#include "dbwindow/DbPageCommands.h"
#include "dbwindow/LBDataList.h"
#include "pages/GraphPane.h"
#include "pages/GraphTabCtrl.h"
#include "pages/Tab.h"
#include "app/controls/InPlaceEditors.h"
#include "app/controls/PropertyGrid.h"
#include "app/settingsdlg/GlobalSettingsDlg.h"
#include "celldlg/DataCellDlg.h"
#include "graph/DrawPrimitives.h"
#include "graph_windows/ExportDataDlg.h"
#include "model/Branch.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"
#include "settings/UserGlobalSettings.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <set>

namespace {

using realprogram::RealProgram;

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

CDataCell* AsCell(I_TreeItem* item)
{
    auto* dbItem = dynamic_cast<I_DB_TreeItem*>(item);
    return dbItem && dbItem->GetItemClass() == kItemClassCell ? static_cast<CDataCell*>(dbItem) : nullptr;
}

// Runs a step on a timer while modal dialogs nest: every 30 ms the step sees
// the active modal widget (none while a popup is open).
class ModalDriver
{
public:
    explicit ModalDriver(std::function<void(QWidget*)> step) : m_step(std::move(step))
    {
        m_timer.setInterval(30);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || QApplication::activePopupWidget() || m_busy)
                return;
            // A step that opens a further dialog runs its loop from a timer
            // of its own: this one keeps ticking for the next dialog.
            m_busy = true;
            QTimer::singleShot(0, &m_timer, [this, alive = QPointer<QWidget>(modal)] {
                m_busy = false;
                if (alive && alive == QApplication::activeModalWidget())
                    m_step(alive);
            });
        });
        m_timer.start();
    }

private:
    std::function<void(QWidget*)> m_step;
    QTimer m_timer;
    bool m_busy = false;
};

// The Settings button, the tab, the row's drop-down and the entry picked by
// keys, then OK.
void ChooseInSettings(RealProgram& program, const QString& tab, const QString& rowName, const QString& entry)
{
    bool done = false;
    QString error;
    ModalDriver driver([&](QWidget* modal) {
        auto* dialog = qobject_cast<GlobalSettingsDlg*>(modal);
        if (!dialog) {
            QTest::keyClick(modal, Qt::Key_Escape);
            return;
        }
        if (done)
            return;
        done = true;
        QTabBar* bar = dialog->GetTabs()->tabBar();
        for (int i = 0; i < bar->count(); ++i)
            if (realprogram::PlainText(bar->tabText(i)) == tab)
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        CPropertyGridCtrl* grid = dialog->GetPageWnd(dialog->GetTabs()->currentIndex())->GetGrid();
        const int row = grid->IndexOfProperty(grid->FindProperty(rowName));
        if (row < 0) {
            error = QStringLiteral("no row ") + rowName + QStringLiteral(" on the shown page");
            QTest::mouseClick(dialog->GetCancelButton(), Qt::LeftButton);
            return;
        }
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->ValueCell(row).center());
        CFloatingComboBox* combo = nullptr;
        realprogram::WaitUntil([&] {
            combo = grid->viewport()->findChild<CFloatingComboBox*>();
            return combo && combo->view()->isVisible();
        }, 5000);
        if (!combo || combo->findText(entry) < 0) {
            QStringList entries;
            for (int i = 0; combo && i < combo->count(); ++i)
                entries << combo->itemText(i);
            error = QStringLiteral("no drop-down with ") + entry + QStringLiteral(" in ") + entries.join(", ");
            QTest::mouseClick(dialog->GetCancelButton(), Qt::LeftButton);
            return;
        }
        QAbstractItemView* list = combo->view();
        const int target = combo->findText(entry);
        for (int turn = 0; turn < combo->count() && list->currentIndex().row() != target; ++turn)
            QTest::keyClick(list, list->currentIndex().row() < target ? Qt::Key_Down : Qt::Key_Up);
        QTest::keyClick(list, Qt::Key_Return);
        QApplication::processEvents();
        QTest::mouseClick(dialog->GetOkButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(program.ClickRibbonButton(CMainFrameCommands::kSettings));
    EXPECT_TRUE(realprogram::WaitUntil([] { return !QApplication::activeModalWidget(); }, 10000));
    EXPECT_TRUE(done) << "the settings dialog did not open";
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
}

class RealGraphPaths : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.Start(QSize(1366, 768)));
        realprogram::ModalAnswerer answer;
        ASSERT_TRUE(program.ClickRibbonButton(DbCmd::ExpandAll));
    }

    CDataCell* FirstCellOfKind(int kind)
    {
        for (I_TreeItem* item : program.AllTreeItems())
            if (CDataCell* cell = AsCell(item); cell && cell->GetKind() == kind)
                return cell;
        return nullptr;
    }

    CDataCell* CellNamed(const QString& branch, const QString& name)
    {
        for (I_TreeItem* item : program.AllTreeItems()) {
            CDataCell* cell = AsCell(item);
            if (cell && cell->GetName() == name && cell->GetParent() && cell->GetParent()->GetName() == branch)
                return cell;
        }
        return nullptr;
    }

    // The middle of the item's row in the tree's viewport (the row in view).
    QPoint RowPoint(const I_TreeItem* item)
    {
        CDBTree* tree = program.Tree();
        const QRect rect = tree->visualRect(tree->model()->index(tree->FindItemIndex(item), 0));
        return QPoint(rect.left() + 40, rect.center().y());
    }

    // The preview window of the selected cell once its worker has come to rest.
    CGraphWnd* OpenedWindow()
    {
        CGraphWnd* window = program.WaitForShownGraphWindow();
        if (window && !RealProgram::WaitForIdle(window))
            ADD_FAILURE() << "the window's worker did not come to rest";
        QApplication::processEvents();
        return window;
    }

    RealProgram program;
};

// The export dialog of a static cell, its Export button, then the file
// dialog: the HTML5 type picked in its type box and a bare name typed. An
// exp1.csv already there must not be asked about nor touched.
TEST_F(RealGraphPaths, ExportChosenAsHtmlByItsFileTypeWritesHtmlAndLeavesTheCsvAlone)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString csv = folder.filePath(QStringLiteral("exp1.csv"));
    const QString html = folder.filePath(QStringLiteral("exp1.html"));
    const QByteArray before = QByteArrayLiteral("kept;as;it;was\r\n");
    ASSERT_TRUE(apptest::WriteTestFile(csv, before));

    CDataCell* cell = FirstCellOfKind(DCK_Wideband);
    ASSERT_NE(cell, nullptr) << "the sample has wideband cells";
    ASSERT_TRUE(program.ClickTreeItem(cell));

    QStringList questions;
    QStringList typesOffered;
    bool exported = false;
    bool typed = false;
    ModalDriver driver([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            // As the user did: Yes to whatever is asked.
            questions << box->text();
            if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                QTest::mouseClick(yes, Qt::LeftButton);
            else
                QTest::keyClick(box, Qt::Key_Return);
            return;
        }
        if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            if (typed)
                return;
            auto* types = files->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!types || !name) {
                ADD_FAILURE() << "the file dialog has no type box or name field";
                QTest::keyClick(files, Qt::Key_Escape);
                return;
            }
            for (int i = 0; i < types->count(); ++i)
                typesOffered << types->itemText(i);
            types->setFocus();
            for (int turn = 0; turn < types->count() && !types->currentText().startsWith(u"HTML5"); ++turn)
                QTest::keyClick(types, Qt::Key_Down);
            name->setFocus();
            name->selectAll();
            QTest::keyClicks(name, folder.filePath(QStringLiteral("exp1")));
            typed = true;
            QTest::keyClick(name, Qt::Key_Return);
            return;
        }
        if (auto* dialog = qobject_cast<ExportDataDlg*>(modal)) {
            for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                if (button->text() == (exported ? QStringLiteral("Close") : QStringLiteral("Export"))) {
                    const bool close = exported;
                    exported = true;
                    QTest::mouseClick(button, Qt::LeftButton);
                    if (close)
                        return;
                }
            }
            return;
        }
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    ASSERT_TRUE(program.ContextMenu(program.Tree()->viewport(), {QStringLiteral("Export")}, RowPoint(cell)));
    ASSERT_TRUE(realprogram::WaitUntil([] { return !QApplication::activeModalWidget(); }, 10000));

    EXPECT_TRUE(typed) << "the file dialog was not reached";
    EXPECT_EQ(typesOffered.join(" | ").toStdString(), "CSV (*.csv) | HTML5 (*.html)");
    EXPECT_TRUE(questions.isEmpty()) << "asked: " << questions.join(" | ").toStdString();
    EXPECT_EQ(FileBytes(csv).toStdString(), before.toStdString()) << "exp1.csv was rewritten";
    const QByteArray page = FileBytes(html);
    EXPECT_TRUE(page.startsWith("<!DOCTYPE html>")) << "exp1.html: " << page.left(80).toStdString();
    EXPECT_TRUE(page.contains("<table")) << page.left(400).toStdString();
}

// A spectrum cell added to a measuring point through the ribbon has no
// readings: its preview must end its load with "No Data", not keep the
// "Loading.." of its new layers.
TEST_F(RealGraphPaths, NewSpectrumCellWithoutReadingsShowsNoData)
{
    CDataCell* existing = CellNamed(QStringLiteral("Motor DE"), QStringLiteral("Velocity spectrum"));
    ASSERT_NE(existing, nullptr);
    auto* point = dynamic_cast<CBranch*>(existing->GetParent());
    ASSERT_TRUE(point && point->IsMeasPoint());
    std::set<I_TreeItem*> before;
    for (I_TreeItem* item : program.AllTreeItems())
        before.insert(item);

    ASSERT_TRUE(program.ClickTreeItem(point));
    {
        // The new cell's dialog gets a name typed and OK; anything else Return.
        ModalDriver driver([](QWidget* modal) {
            if (auto* dialog = qobject_cast<CDataCellDlg*>(modal)) {
                dialog->NameEdit()->setFocus();
                dialog->NameEdit()->selectAll();
                QTest::keyClicks(dialog->NameEdit(), QStringLiteral("Spectrum without readings"));
            }
            QWidget* target = modal->focusWidget() ? modal->focusWidget() : modal;
            QTest::keyClick(target, Qt::Key_Return);
        });
        ASSERT_TRUE(program.PickRibbonDropDown(RibbonRole::AddCell, QStringLiteral("Spectrum")));
        ASSERT_TRUE(realprogram::WaitUntil([] { return !QApplication::activeModalWidget(); }, 10000));
    }
    CDataCell* added = nullptr;
    for (I_TreeItem* item : program.AllTreeItems())
        if (CDataCell* cell = AsCell(item); cell && !before.count(item) && cell->GetKind() == DCK_Spec)
            added = cell;
    ASSERT_NE(added, nullptr) << "no new spectrum cell in the tree";
    if (program.Tree()->FindItemIndex(added) < 0) {
        ASSERT_TRUE(program.ClickRibbonButton(DbCmd::ExpandAll));
    }

    ASSERT_TRUE(program.ClickTreeItem(added));
    QPointer<CGraphWnd> window = OpenedWindow();
    ASSERT_TRUE(window);
    // Every canvas of the shown view holds what a canvas with nothing to show
    // holds: the background with the no-data text at its centre.
    auto expectNoData = [&](const QString& view) {
        SCOPED_TRACE(view.toStdString());
        ASSERT_TRUE(window);
        const std::vector<CCanvasWidget*> canvases = RealProgram::ShownCanvases(window);
        ASSERT_FALSE(canvases.empty());
        for (CCanvasWidget* widget : canvases) {
            IGraph* canvas = widget->GetCanvas();
            const QImage layer = canvas->GetDataLayer();
            ASSERT_FALSE(layer.isNull());
            QImage expected(layer.size(), layer.format());
            expected.fill(Qt::transparent);
            {
                QPainter painter(&expected);
                const QSize client = canvas->GetClientSize();
                IGraph::DrawNoDataText(&painter, PixelRect{0, 0, client.width() - 1, client.height() - 1});
            }
            EXPECT_TRUE(canvas->IsEmpty());
            int differ = 0;
            for (int y = 0; y < layer.height() - 1; ++y)
                for (int x = 0; x < layer.width() - 1; ++x)
                    differ += layer.pixel(x, y) != expected.pixel(x, y);
            EXPECT_EQ(differ, 0) << widget->width() << "x" << widget->height() << " canvas does not show \"No Data\"";
        }
    };
    expectNoData(QStringLiteral("opened"));
    // New layers of a new size say "Loading.." until the worker has drawn them.
    program.Frame()->resize(1200, 700);
    QApplication::processEvents();
    ASSERT_TRUE(RealProgram::WaitForIdle(window));
    QApplication::processEvents();
    expectNoData(QStringLiteral("resized"));
}

} // namespace

namespace {

// A touchpad or a fine wheel sends parts of a notch: three steps of 40 over a
// spectrum zoom it once, as far as one notch of 120 does.
TEST_F(RealGraphPaths, ThreeWheelStepsOfAThirdZoomAsOneNotch)
{
    CDataCell* cell = CellNamed(QStringLiteral("Motor DE"), QStringLiteral("Velocity spectrum"));
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(program.ClickTreeItem(cell));
    QPointer<CGraphWnd> window = OpenedWindow();
    ASSERT_TRUE(window);
    // The frequency range shown after a wheel step over the plot's middle.
    auto wheel = [&](int delta, CScale& shown) {
        std::vector<CCanvasWidget*> canvases = RealProgram::ShownCanvases(window);
        if (canvases.empty())
            return false;
        RealProgram::Wheel(canvases.front(), delta, canvases.front()->rect().center());
        if (!RealProgram::WaitForIdle(window))
            return false;
        QApplication::processEvents();
        canvases = RealProgram::ShownCanvases(window);
        return !canvases.empty() && canvases.front()->GetCanvas()->GetXRange(&shown);
    };
    CScale start;
    ASSERT_TRUE(RealProgram::ShownCanvases(window).front()->GetCanvas()->GetXRange(&start));
    CScale shown;
    for (int step = 1; step <= 2; ++step) {
        ASSERT_TRUE(wheel(40, shown));
        EXPECT_TRUE(shown.min == start.min && shown.max == start.max) << "step " << step << " zoomed";
    }
    CScale gathered;
    ASSERT_TRUE(wheel(40, gathered));
    EXPECT_LT(gathered.max - gathered.min, start.max - start.min) << "three thirds did not zoom";

    // One notch over the same point of the automatic range narrows it by the
    // same part (the point is at the same place of both ranges).
    ASSERT_TRUE(program.ClickRibbonButton(RibbonCmd::AutoScale));
    ASSERT_TRUE(RealProgram::WaitForIdle(window));
    CScale automatic;
    ASSERT_TRUE(RealProgram::ShownCanvases(window).front()->GetCanvas()->GetXRange(&automatic));
    CScale notch;
    ASSERT_TRUE(wheel(120, notch));
    EXPECT_NEAR((gathered.max - gathered.min) / (start.max - start.min),
                (notch.max - notch.min) / (automatic.max - automatic.min), 1e-9);
}

} // namespace

namespace {

// A spectrum's legend names the speed in the user's speed unit: after the
// settings change it under an open preview, the preview shows what a fresh
// one of the same cell shows.
TEST_F(RealGraphPaths, ASpeedUnitChangedInTheSettingsReachesTheOpenPreview)
{
    CDataCell* spectrum = CellNamed(QStringLiteral("Motor DE"), QStringLiteral("Velocity spectrum"));
    CDataCell* other = FirstCellOfKind(DCK_Wideband);
    ASSERT_TRUE(spectrum && other);
    ASSERT_TRUE(program.ClickTreeItem(spectrum));
    QPointer<CGraphWnd> window = OpenedWindow();
    ASSERT_TRUE(window);
    auto shownLayer = [&](CGraphWnd* shown) {
        const std::vector<CCanvasWidget*> canvases = RealProgram::ShownCanvases(shown);
        return canvases.empty() ? QImage() : canvases.front()->GetCanvas()->GetDataLayer();
    };
    QImage before = shownLayer(window);
    ASSERT_FALSE(before.isNull());

    for (const QString& unit : {QStringLiteral("Hz"), QStringLiteral("CPS")}) {
        SCOPED_TRACE(unit.toStdString());
        ChooseInSettings(program, QStringLiteral("Unit"), QStringLiteral("Speed"), unit);
        ASSERT_EQ(GetUnitText(GetUserSettings().Speed), unit);
        ASSERT_TRUE(window);
        ASSERT_TRUE(RealProgram::WaitForIdle(window));
        QApplication::processEvents();
        const QImage changed = shownLayer(window);
        EXPECT_FALSE(changed == before) << "the open preview still shows the old unit";

        // The same cell chosen afresh.
        ASSERT_TRUE(program.ClickTreeItem(other));
        OpenedWindow();
        ASSERT_TRUE(program.ClickTreeItem(spectrum));
        window = OpenedWindow();
        ASSERT_TRUE(window);
        const QImage fresh = shownLayer(window);
        EXPECT_TRUE(changed == fresh) << "the open preview differs from a fresh one";
        before = fresh;
    }
}

} // namespace

namespace {

// Save as image from a graph's menu opens the file dialog in the user's
// pictures folder (home without one), not in the program's working folder.
TEST_F(RealGraphPaths, SaveAsImageOpensInThePicturesFolder)
{
    CDataCell* cell = CellNamed(QStringLiteral("Motor DE"), QStringLiteral("Velocity spectrum"));
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(program.ClickTreeItem(cell));
    QPointer<CGraphWnd> window = OpenedWindow();
    ASSERT_TRUE(window);
    const std::vector<CCanvasWidget*> canvases = RealProgram::ShownCanvases(window);
    ASSERT_FALSE(canvases.empty());

    QString opened;
    QString name;
    ModalDriver driver([&](QWidget* modal) {
        if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            opened = files->directory().absolutePath();
            if (auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name = edit->text();
        }
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    ASSERT_TRUE(program.ContextMenu(canvases.front(), {QStringLiteral("Export / Print"), QStringLiteral("Save as image")}));
    ASSERT_TRUE(realprogram::WaitUntil([] { return !QApplication::activeModalWidget(); }, 10000));

    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty() || !QDir(pictures).exists())
        pictures = QDir::homePath();
    ASSERT_NE(QDir(pictures).absolutePath(), QDir::currentPath()) << "the test needs a working folder of its own";
    EXPECT_EQ(opened.toStdString(), QDir(pictures).absolutePath().toStdString());
    EXPECT_EQ(name.toStdString(), "Graph");
}

} // namespace

namespace {

// Spectra on a page not shown while the settings change their unit: when
// their page is shown again they are drawn as on a page made afresh, not left
// at the "Loading.." of the layers made while hidden.
TEST_F(RealGraphPaths, AHiddenPagesSpectrumIsDrawnAfterTheSettingsOkWhenItsPageIsShown)
{
    CDataCell* de = CellNamed(QStringLiteral("Motor DE"), QStringLiteral("Velocity spectrum"));
    CDataCell* nde = CellNamed(QStringLiteral("Motor NDE"), QStringLiteral("Velocity spectrum"));
    ASSERT_TRUE(de && nde);
    CGraphTabCtrl* tabs = program.DbWindow()->GetGraphPane()->GetTabCtrl();
    // The two spectra on a page of their own, made by Page > New and Multi Graph.
    auto spectraPage = [&]() -> CGraphWnd* {
        if (!program.ClickRibbonButton(DbPageCmd::PageNew) || !program.ClickTreeItem(de))
            return nullptr;
        CDBTree* tree = program.Tree();
        const QRect row = tree->visualRect(tree->model()->index(tree->FindItemIndex(nde), 0));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, QPoint(row.left() + 40, row.center().y()));
        QApplication::processEvents();
        if (!program.ClickRibbonButton(DbPageCmd::MultiGraph))
            return nullptr;
        CGraphWnd* made = nullptr;
        for (CGraphWnd* window : program.ShownGraphWindows())
            if (tabs->GetActivePage() != tabs->GetFastviewPage() && tabs->GetActivePage()->isAncestorOf(window))
                made = window;
        return made && RealProgram::WaitForIdle(made) ? made : nullptr;
    };
    QPointer<CGraphWnd> window = spectraPage();
    ASSERT_TRUE(window) << "no spectra window on a new page";
    const int page = tabs->GetActiveTabIndex();

    // Another new page in front hides the first one with its window.
    ASSERT_TRUE(program.ClickRibbonButton(DbPageCmd::PageNew));
    ASSERT_NE(tabs->GetActiveTabIndex(), page);
    ASSERT_TRUE(window);
    ASSERT_FALSE(window->isVisible());
    ChooseInSettings(program, QStringLiteral("Unit"), QStringLiteral("Speed"), QStringLiteral("Hz"));
    ASSERT_EQ(GetUnitText(GetUserSettings().Speed), QStringLiteral("Hz"));
    // The user looks at the other page meanwhile: the reload's pass is over.
    ASSERT_TRUE(window);
    ASSERT_TRUE(RealProgram::WaitForIdle(window));
    QApplication::processEvents();

    // Its tab clicked.
    QTabBar* bar = tabs->TabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
    QApplication::processEvents();
    ASSERT_EQ(tabs->GetActiveTabIndex(), page);
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->isVisible());
    ASSERT_TRUE(RealProgram::WaitForIdle(window));
    QApplication::processEvents();
    const std::vector<CCanvasWidget*> shown = RealProgram::ShownCanvases(window);
    ASSERT_FALSE(shown.empty());
    const QImage afterOk = shown.front()->GetCanvas()->GetDataLayer();
    RealProgram::SaveFramePictures(program.Frame(), window, QStringLiteral("hidden_page_after_settings"));
    ASSERT_TRUE(RealProgram::WaitForIdle(window));

    // The same spectra on a page made now, of the same size, show the same picture.
    QPointer<CGraphWnd> fresh = spectraPage();
    ASSERT_TRUE(fresh);
    ASSERT_EQ(fresh->size(), window->size());
    const std::vector<CCanvasWidget*> freshCanvases = RealProgram::ShownCanvases(fresh);
    ASSERT_FALSE(freshCanvases.empty());
    EXPECT_TRUE(afterOk == freshCanvases.front()->GetCanvas()->GetDataLayer())
        << "the shown page's spectra differ from fresh ones (still \"Loading..\"?)";
}

} // namespace

namespace {

// The data list's titles and texts as a user reads them.
QStringList ListTexts(CLBDataList* list)
{
    QStringList texts;
    for (int column = 0; column < list->columnCount(); ++column)
        texts << list->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().remove(QLatin1Char('\n'));
    return texts + DataListLines(list);
}

// The speed unit chosen in the settings reaches the data list of the shown
// cell at once: its titles and speeds are those a fresh choice of the cell
// shows.
TEST_F(RealGraphPaths, ASpeedUnitChangedInTheSettingsReachesTheDataListAtOnce)
{
    CDataCell* trend = CellNamed(QStringLiteral("Motor DE"), QStringLiteral("Velocity RMS"));
    CDataCell* other = CellNamed(QStringLiteral("Motor NDE"), QStringLiteral("Velocity RMS"));
    ASSERT_TRUE(trend && other);
    ASSERT_TRUE(program.ClickTreeItem(trend));
    ASSERT_TRUE(OpenedWindow());
    CLBDataList* list = program.DbWindow()->GetDataList();
    const QStringList before = ListTexts(list);
    ASSERT_GE(before.size(), 5);
    ASSERT_TRUE(before.contains(QStringLiteral("Value[mm/s]"))) << before.mid(0, 5).join(" | ").toStdString();
    ASSERT_TRUE(before.contains(QStringLiteral("Speed[RPM]"))) << before.mid(0, 5).join(" | ").toStdString();

    ChooseInSettings(program, QStringLiteral("Unit"), QStringLiteral("Speed"), QStringLiteral("Hz"));
    QPointer<CGraphWnd> window = program.WaitForShownGraphWindow();
    ASSERT_TRUE(window && RealProgram::WaitForIdle(window));
    QApplication::processEvents();
    const QStringList afterOk = ListTexts(list);
    EXPECT_TRUE(afterOk.contains(QStringLiteral("Speed[Hz]"))) << afterOk.mid(0, 5).join(" | ").toStdString();

    ASSERT_TRUE(program.ClickTreeItem(other));
    OpenedWindow();
    ASSERT_TRUE(program.ClickTreeItem(trend));
    ASSERT_TRUE(OpenedWindow());
    const QStringList fresh = ListTexts(list);
    EXPECT_EQ(afterOk.mid(0, 8).join(" / ").toStdString(), fresh.mid(0, 8).join(" / ").toStdString());
    EXPECT_TRUE(afterOk == fresh);
}

} // namespace
