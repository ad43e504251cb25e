/*
 * Clicks a shown colour button twice, first with a chooser function that answers at once and then
 * with the real QColorDialog, and checks which colour the button holds after each click.
 */
#include "graph_widgets/ColorButtonPicker.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

void Save(QWidget& widget, const QString& name)
{
    const QByteArray dir = qgetenv("PVX_RENDER_DIR");
    // Without PVX_RENDER_DIR nothing is written, so the checks do not depend on it.
    if (!dir.isEmpty())
        widget.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
}

TEST(ColorButton, OkSetsTheColourAndCancelKeepsIt)
{
    CColorButtonPicker button;
    button.resize(160, 32);
    button.SetColor(QColor(10, 20, 30));
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    Save(button, QStringLiteral("color_button.png"));
    // The picture at the left and the swatch beside it.
    const QImage face = button.grab().toImage();
    // A point well inside the swatch, so its pixel must be exactly the colour that was set.
    EXPECT_EQ(face.pixelColor(100, 16), QColor(10, 20, 30));
    EXPECT_NE(face.pixelColor(15, 15), QColor(255, 255, 255));

    QColor offered;
    button.SetChooser([&offered](const QColor& initial, QWidget*) {
        offered = initial;
        return QColor(200, 100, 0);
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(offered, QColor(10, 20, 30));
    EXPECT_EQ(button.GetColor(), QColor(200, 100, 0));

    // The real dialog, cancelled.
    button.SetChooser(nullptr);
    bool closed = false;
    // The click below does not return until the dialog has closed, so its rejection must be queued
    // beforehand; the timer fires once the dialog's event loop runs.
    QTimer::singleShot(0, [&closed] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QColorDialog*>(widget); dialog && dialog->isVisible()) {
                dialog->reject();
                closed = true;
            }
        }
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(closed);
    EXPECT_EQ(button.GetColor(), QColor(200, 100, 0));
}

} // namespace
