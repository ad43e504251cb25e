/*
 * Clicks through a property grid in a live window and checks what each kind of row does with the
 * click, the typed text and the closing key. Clicks are sent to the viewport at the centre of a
 * cell, and the editor that opens is picked up as the focus widget. Accepted edits reach Changes
 * through the property's callback, while refused ones reach the warnings list through the dialog
 * message hook. Posted events are flushed after an edit, so that work the grid puts off is done
 * before the checks.
 */
#include "app/controls/OneValueDialogs.h"
#include "app/controls/PropertyGrid.h"

#include "QtPrinters.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Hears only from the rows that were built with its address.
struct Changes : ICallBack
{
    QStringList seen;
    void OnPropertyChanged(IPropertyItem* p, int) override { seen << p->GetName(); }
};

} // namespace

TEST(PropertyGridWidget, ClicksEditValuesAndSelectRows)
{
    QStringList warnings;
    SetDialogMessageHook([&](QWidget*, QMessageBox::Icon, const QString& c, const QString& t) { warnings << c + ": " + t; });
    QWidget window;
    window.resize(420, 260);
    Changes changes;
    auto* grid = new CPropertyGridCtrl;
    ASSERT_TRUE(grid->Create(QRect(5, 5, 410, 250), &window));
    // A grid that already has its window refuses a second Create.
    EXPECT_FALSE(grid->Create(QRect(5, 5, 410, 250), &window));
    EXPECT_FALSE(grid->AddProperty(nullptr));
    // Headers take a row number like any other property, so "Decimal places" is row 1, "Gain" row
    // 3 and "Detector" row 6 below.
    grid->AddProperty(new CSeparatorProperty(grid, "General"));
    grid->AddProperty(new CEditIntProperty(grid, "Decimal places", 3, 0, 10, &changes));
    grid->AddProperty(new CCheckBoxProperty(grid, "Show grid", true));
    grid->AddProperty(new CEditDblProperty(grid, "Gain", 2.5, 0, 100000, &changes));
    grid->AddProperty(new CSeparatorProperty(grid, "Look"));
    grid->AddProperty(new CColorProperty(grid, "Background", 0x00CDFAFF));
    // The 2 is the data of the chosen entry, not its index, so the row starts on "Peak".
    grid->AddProperty(new CComboTextDataProperty(grid, "Detector", {{"RMS", 1}, {"Peak", 2}, {"Peak-peak", 3}}, 2,
                                                 &changes));
    grid->AddProperty(new CEditTextProperty(grid, "Title", "Pump 3 bearing", true));
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    EXPECT_EQ(grid->IndexOfProperty(grid->FindProperty("Gain")), 3);
    EXPECT_EQ(grid->FindProperty("gain"), nullptr); // letter case counts

    // The value cell opens the integer's edit box and selects nothing.
    QWidget* viewport = grid->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, grid->ValueCell(1).center());
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "3");
    EXPECT_FALSE(grid->selectionModel()->hasSelection());
    QTest::keyClicks(edit, "12");
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::sendPostedEvents();
    // 12 is above the maximum of 10, so the value stays 3 and the warning names the row and its
    // range.
    EXPECT_EQ(warnings, QStringList{"Warning: Decimal places - Value must be between <0, 10>"});
    EXPECT_EQ(static_cast<CEditIntProperty*>(grid->FindProperty("Decimal places"))->value, 3);

    QTest::mouseClick(viewport, Qt::LeftButton, {}, grid->ValueCell(1).center());
    edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr);
    // The typed digit replaces the old text. Added to it, it would give 37 and be refused.
    QTest::keyClicks(edit, "7");
    QTest::keyClick(edit, Qt::Key_Escape); // commits as Enter does
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(static_cast<CEditIntProperty*>(grid->FindProperty("Decimal places"))->value, 7);
    // One entry only: the refused 12 was not reported, the accepted 7 was.
    EXPECT_EQ(changes.seen, QStringList{"Decimal places"});

    // The check box toggles on a click of its cell.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, grid->ValueCell(2).center());
    EXPECT_FALSE(static_cast<CCheckBoxProperty*>(grid->FindProperty("Show grid"))->value);

    // The name column selects the row.
    const QRect name = grid->visualRect(grid->model()->index(3, 0));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, name.center());
    ASSERT_TRUE(grid->selectionModel()->isRowSelected(3, QModelIndex()));
    // Objects handed to deleteLater() go only when such events are processed, so this clears
    // closed editors away before the picture is taken.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    if (const QByteArray dir = qgetenv("PVX_RENDER_DIR"); !dir.isEmpty())
        window.grab().save(QString::fromLocal8Bit(dir) + "/propertygrid.png");
    // An editor still open when the properties go is closed first.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, grid->ValueCell(6).center());
    // The open list reports to the "Detector" property, so it must not outlive it.
    grid->RemoveAllProperties();
    EXPECT_EQ(grid->PropertyCount(), 0);
    EXPECT_EQ(grid->FindProperty("Gain"), nullptr);
    // The hook refers to the local warnings list and has to go before that does.
    SetDialogMessageHook({});
}
