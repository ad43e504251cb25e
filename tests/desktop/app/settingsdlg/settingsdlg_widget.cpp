// The settings dialog on the offscreen platform: its eight tabs with real
// settings, a unit-system change through the grid's own drop-down, OK and
// Cancel, and the restart after a confirmed language change. With
// PVX_RENDER_DIR set, every page is also written there as a PNG file.
#include "SettingsFixture.h"

#include "app/controls/InPlaceEditors.h"
#include "app/controls/PropertyGrid.h"
#include "app/settingsdlg/GlobalSettingsDlg.h"

#include "settings/StrCommon.h"
#include "settings/StrDataType.h"
#include "settings/StrGlobalSettings.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

using Page = CSettingsPageSet::Page;

// Drives the real dialog with mouse clicks, while the inherited fixture supplies the settings, the
// cfg.ini and the scripted answers. Editing through the grid runs over several turns of the event
// loop, so tests queue their answers first and then wait for the effect.
class SettingsDialog : public SettingsFixture
{
public:
    // Without the variable, or with an empty one, nothing is written and the tests run the same.
    // The caller passes the name ready for a file: "All Graphs" arrives as "allgraphs" and gives
    // settings_allgraphs.png.
    static void SaveShot(QWidget& widget, const QString& name)
    {
        if (const QByteArray dir = qgetenv("PVX_RENDER_DIR"); !dir.isEmpty())
            widget.grab().save(QString::fromLocal8Bit(dir) + "/settings_" + name + ".png");
    }

    // Opens the drop-down of a row of the shown page and picks the entry.
    static void PickInGrid(CPropertyGridCtrl* grid, const QString& row, const QString& entry)
    {
        // The row is found by its plain name, then turned into an index for the cell geometry. A
        // failed ASSERT here leaves this helper but not the calling test, which goes on to its own
        // waits and checks.
        const int index = grid->IndexOfProperty(grid->FindProperty(row));
        ASSERT_GE(index, 0) << row.toStdString();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->ValueCell(index).center());
        // The click creates the editor as a child of the viewport, so it can be looked up by type
        // alone.
        auto* combo = grid->viewport()->findChild<CFloatingComboBox*>();
        ASSERT_NE(combo, nullptr);
        const int choice = combo->findText(entry);
        ASSERT_GE(choice, 0) << entry.toStdString();
        combo->setCurrentIndex(choice);
        // QComboBox does not emit activated when the index is set from code, so the signal a
        // user's pick would send is raised by hand.
        Q_EMIT combo->activated(choice);
    }

    // Reads column 0 from the model, which includes the unit suffix that a lookup by name leaves
    // out.
    static QString NameShown(CPropertyGridCtrl* grid, const QString& row)
    {
        const int index = grid->IndexOfProperty(grid->FindProperty(row));
        return grid->model()->index(index, 0).data().toString();
    }
};

TEST_F(SettingsDialog, SwitchesAllEightPagesAndEndsWithOkOrCancel)
{
    Reset([](cUserGlobalSettings& s) {
        s.SimuloFolder = QStringLiteral("/opt/simulo");
        s.DispTimeIntType = 3;
        s.DispTimeIntSize = 6;
    });
    {
        GlobalSettingsDlg dialog(nullptr, settings, &prompts);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(dialog.windowTitle(), g_strGlobalSettings.GlobalSettings);
        EXPECT_EQ(dialog.GetOkButton()->text(), g_strCommon.OK);
        EXPECT_EQ(dialog.GetCancelButton()->text(), g_strCommon.Cancel);
        // The language-file tools have no buttons in this build.
        for (const QPushButton* button : dialog.findChildren<QPushButton*>())
            EXPECT_FALSE(button->text().startsWith('#')) << button->text().toStdString();
        QTabWidget* tabs = dialog.GetTabs();
        ASSERT_EQ(tabs->count(), 8);
        // Every tab shows its whole name ("Unit", not "Uni…") without scrolling the row.
        QTabBar* bar = tabs->tabBar();
        EXPECT_EQ(bar->elideMode(), Qt::ElideNone);
        // If the right edge of the last tab lies within the bar, the tabs before it fit too.
        EXPECT_LE(bar->tabRect(tabs->count() - 1).right(), bar->width());
        EXPECT_LE(dialog.width(), dialog.screen()->availableGeometry().width());
        EXPECT_EQ(tabs->currentIndex(), 0);
        const QStringList labels = {"General", "All Graphs", "Static Graphs", "Dynamic Graphs",
                                    "Unit",    "Skin",       "Route",         "Online"};
        for (int i = 0; i < tabs->count(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(tabs->tabText(i), labels[i]);
            tabs->setCurrentIndex(i);
            // Lets the newly shown page lay itself out and paint before it is counted and grabbed.
            QCoreApplication::processEvents();
            EXPECT_GT(dialog.GetPageWnd(i)->GetGrid()->PropertyCount(), 3);
            SaveShot(dialog, QString(labels[i]).remove(' ').toLower());
        }

        // Imperial through the grid's drop-down: the question comes once the
        // editor has gone, and the page rebuilds its rows.
        tabs->setCurrentIndex(Page::Units);
        CPropertyGridCtrl* units = dialog.GetPageWnd(Page::Units)->GetGrid();
        // Queued before the click, because an empty queue answers No and the units would then stay
        // as they were.
        prompts.answers = {true};
        PickInGrid(units, g_strGlobalSettings.UnitsSys, g_strCommon.Imperial);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !prompts.questions.isEmpty(); }));
        // The row is looked up again on each poll: the page replaces its rows after the Yes, so a
        // pointer taken earlier could point to a deleted one.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return units->FindProperty(g_strUnits.Velocity)->DisplayText() == QStringLiteral("in/s"); }));
        SaveShot(dialog, QStringLiteral("unit_imperial"));

        tabs->setCurrentIndex(Page::AllGraphs);
        CPropertyGridCtrl* allGraphs = dialog.GetPageWnd(Page::AllGraphs)->GetGrid();
        EXPECT_EQ(NameShown(allGraphs, g_strUnits.Velocity), g_strUnits.Velocity + QStringLiteral(" [in/s]"));
        allGraphs->scrollToBottom();
        SaveShot(dialog, QStringLiteral("allgraphs_fixedscale"));
        // Back to Units before OK, since the second run below expects to open on this tab.
        tabs->setCurrentIndex(Page::Units);
        QTest::mouseClick(dialog.GetOkButton(), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    const KeyValues written = ChangedKeys();
    // ChangedKeys holds changed keys alone, so at() throws if the unit system was not written. The
    // folder was seeded but not edited, and so must be absent.
    EXPECT_EQ(written.at("Unit_v2/UnitsSystem"), QStringLiteral("1"));
    EXPECT_EQ(written.count("Other_v2/SimuloFolder"), 0u);

    // The next run opens on the tab closed last; Cancel leaves the file.
    opened = Keys();
    // Raw bytes also catch a rewrite that leaves every value equal, which a comparison of keys
    // would miss.
    const QByteArray beforeCancel = Bytes();
    {
        GlobalSettingsDlg dialog(nullptr, settings, &prompts);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(dialog.GetTabs()->currentIndex(), Page::Units);
        dialog.GetTabs()->setCurrentIndex(Page::Online);
        auto* refresh = dynamic_cast<CEditIntProperty*>(
            dialog.GetPageWnd(Page::Online)->GetGrid()->FindProperty(g_strGlobalSettings.AutoRefreshInt));
        ASSERT_NE(refresh, nullptr);
        // Puts 300 into the row without opening an editor. After Cancel the settings must still
        // hold 90.
        refresh->OnEditorText(QStringLiteral("300"));
        QTest::mouseClick(dialog.GetCancelButton(), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(Bytes(), beforeCancel);
    EXPECT_EQ(settings.AutoRefreshInt, 90);
    // The tab is remembered on Cancel as well, in the settings object, while the file stays
    // untouched.
    EXPECT_EQ(settings.LastSettingsPage, Page::Online);
}

TEST_F(SettingsDialog, ConfirmedLanguageChangeSavesAndClosesForTheRestart)
{
    GlobalSettingsDlg dialog(nullptr, settings, &prompts);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    prompts.answers = {true};
    PickInGrid(dialog.GetPageWnd(Page::General)->GetGrid(), g_strGlobalSettings.Language, QStringLiteral("Deutsch"));
    // The question comes after the drop-down has closed, so the restart request has to be waited
    // for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompts.restarts == 1; }));
    EXPECT_FALSE(dialog.isVisible());
    // OK is not clicked in this test: the confirmed change alone saves the file and closes the
    // dialog, and no other key may change with it.
    EXPECT_EQ(ChangedKeys(), (KeyValues{{"Other_v2/Language", "Deutsch;de.lng"}}));
    EXPECT_EQ(settings.Language.second, QStringLiteral("de.lng"));
}

} // namespace
