/*
 * Puts the small controls together in one shown window and checks that they answer as real
 * widgets. Units, colours, button and popup menu are exercised in turn, and the final state can be
 * saved as pictures.
 */
#include "app/controls/SmallControls.h"

#include "QtPrinters.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

TEST(SmallControlsWidget, ControlsShowAndAnswer)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* list = new ListCtrlZebra(&window);
    list->setHeaderLabels({"Time", "Value"});
    for (int i = 0; i < 5; ++i)
        new QTreeWidgetItem(list, {QString("2024-01-0%1").arg(i + 1), QString::number(i * 1.5)});
    layout->addWidget(list);
    auto* row = new QHBoxLayout;
    auto* units = new CComboboxDtUnit(&window);
    auto* colours = new CColorPickerCB(&window);
    auto* button = new CImageButton(&window);
    button->setFixedSize(40, 40);
    row->addWidget(units);
    row->addWidget(colours);
    row->addWidget(button);
    layout->addLayout(row);
    window.resize(360, 240);

    const UnitDesc mm(UR_Meter, 5), velocity(UR_MeterPerSec, 5);
    units->AddUnit(mm);
    units->AddUnit(velocity);
    // The first unit added becomes the selected one without a call to SelectUnit.
    EXPECT_EQ(units->GetSelectedUnit().row, UR_Meter);
    units->SelectUnit(velocity);
    EXPECT_TRUE(units->GetSelectedUnit().IsEqual(velocity));
    // A unit that is not in the list leaves the selection where it was.
    units->SelectUnit(UnitDesc(UR_G, 4));
    EXPECT_TRUE(units->GetSelectedUnit().IsEqual(velocity));
    // Index -1 means nothing is selected, and the answer is then the empty unit with prefix 4.
    units->setCurrentIndex(-1);
    EXPECT_EQ(units->GetSelectedUnit().prefix, 4);
    units->setCurrentIndex(0);

    // The colours are present as soon as the control is built, so the explicit Fill must not add
    // them again.
    EXPECT_EQ(colours->count(), 26);
    colours->Fill();
    EXPECT_EQ(colours->count(), 26); // filled once
    EXPECT_EQ(colours->currentIndex(), 0);

    // A file that cannot be loaded is reported by false.
    EXPECT_FALSE(button->LoadImage("/nonexistent/picture.png"));
    QImage picture(16, 16, QImage::Format_RGB32);
    // Magenta is the colour that KeyOutMagenta makes transparent, so the blue square has a
    // see-through border to test with.
    picture.fill(qRgb(255, 0, 255));
    // The temporary painter ends with this statement, so nothing is still painting on the image
    // when the button receives it.
    QPainter(&picture).fillRect(4, 4, 8, 8, QColor(40, 90, 160));
    button->SetImage(picture);
    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);

    CPopupMenu menu(&window);
    // Asks for a disabled item, but a plain item stays enabled; the same request on the check item
    // below does grey it.
    EXPECT_TRUE(menu.AppendItem("Copy", 100, false));
    EXPECT_TRUE(menu.AppendSeparator());
    EXPECT_TRUE(menu.AppendItem("Show limits", 101, false, true, true));
    const QList<QAction*> actions = menu.Menu()->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_TRUE(actions[0]->isEnabled());
    // The command number travels in the action's data.
    EXPECT_EQ(actions[0]->data().toInt(), 100);
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_FALSE(actions[2]->isEnabled());
    EXPECT_TRUE(actions[2]->isChecked());

    if (const QByteArray dir = qgetenv("PVX_RENDER_DIR"); !dir.isEmpty()) {
        window.grab().save(QString::fromLocal8Bit(dir) + "/smallcontrols.png");
        colours->showPopup();
        // The popup is a window of its own, so it has to be open while it is grabbed and is
        // missing from the picture of the main window.
        colours->view()->window()->grab().save(QString::fromLocal8Bit(dir) + "/colorpicker.png");
        colours->hidePopup();
    }
}
