/*
 * Drives the image dialogs through their widgets on images kept in the fixture's database, with no
 * user present. A dialog gets a pointer to an id: the value going in picks the row selected at the
 * start, and the choice comes back through the same variable. What reached the database is then
 * checked through a separate raw connection to the same file. Screenshots are a by-product,
 * written only on request.
 */
#include "desktop/tree/PlantFixture.h"

#include "model/dbinterface/Image.h"
#include "settings/StrBearings.h"
#include "tree/ImageDialogs.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTableView>

namespace {

// processEvents lets layout and painting happen before the grab. Without PVX_RENDER_DIR the widget
// is still shown, but no picture is written.
void Render(QWidget& w, const char* name)
{
    w.show();
    QApplication::processEvents();
    const QString folder = qEnvironmentVariable("PVX_RENDER_DIR");
    if (!folder.isEmpty())
        w.grab().save(QDir(folder).filePath(QString::fromLatin1(name)));
}

class ImageDialogs : public PlantFixture
{
protected:
    // The corners around the ellipse stay magenta, the colour that DrawImagePreview leaves
    // see-through. The returned id is the one SaveImage put into the image.
    int Store(const char* name, int type, int subType, QColor colour, int w, int h)
    {
        tImage image;
        image.Name = QString::fromLatin1(name);
        image.Type = type;
        image.SubType = subType;
        image.Picture = std::make_unique<QImage>(w, h, QImage::Format_RGB32);
        image.Picture->fill(QColor(255, 0, 255));
        QPainter p(image.Picture.get());
        p.setBrush(colour);
        p.drawEllipse(1, 1, w - 3, h - 3);
        p.end();
        EXPECT_TRUE(db->SaveImage(image));
        return image.ID;
    }
};

TEST_F(ImageDialogs, IconLibraryInBothModes)
{
    const int gear = Store("Gear", 1, 1, Qt::darkCyan, 32, 32);
    Store("Motor", 1, 2, Qt::darkRed, 48, 24);
    Store("Valve", 1, 0, Qt::darkGreen, 24, 48);
    int id = gear;
    {
        // The true flag opens the managing mode, with type buttons but no "No icon" button; the
        // false flag further down gives the reverse.
        ImagesDlg dlg(nullptr, db.get(), nullptr, &id, true, g_strIconsDld.WndCpt_default);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Icons Setting"));
        EXPECT_FALSE(dlg.NoIconButton()->isVisibleTo(&dlg));
        EXPECT_TRUE(dlg.TypeButton(1)->isVisibleTo(&dlg));
        ASSERT_EQ(dlg.List()->model()->rowCount(), 3);
        EXPECT_EQ(dlg.List()->model()->index(0, 1).data().toString(), QStringLiteral("Machine"));
        EXPECT_EQ(dlg.List()->model()->index(1, 2).data().toString(), QStringLiteral("48x24 px"));
        EXPECT_EQ(dlg.List()->selectionModel()->selectedRows().front().row(), 0);
        dlg.List()->selectRow(2);
        // Acts on the selected row 2, Valve. A default type belongs to one image at a time, so
        // Gear in row 0 loses "Machine" and shows "None".
        dlg.SetDefaultType(1);
        EXPECT_EQ(dlg.List()->model()->index(0, 1).data().toString(), QStringLiteral("None"));
        Render(dlg, "icon_library_manage.png");
        dlg.reject();
    }
    // Cancel wrote nothing.
    dbtest::RawFile raw(path);
    EXPECT_EQ(raw.Int(QStringLiteral("SELECT SubType FROM Tbl_Images WHERE ID = %1;").arg(gear)), 1);

    // A branch without icon: nothing selected, "No icon" gives 0.
    id = -1;
    ImagesDlg choose(nullptr, db.get(), nullptr, &id, false, QStringLiteral("Icon Setting - Pump"));
    EXPECT_TRUE(choose.NoIconButton()->isVisibleTo(&choose));
    EXPECT_FALSE(choose.TypeButton(1)->isVisibleTo(&choose));
    EXPECT_TRUE(choose.List()->selectionModel()->selectedRows().isEmpty());
    Render(choose, "icon_library_choose.png");
    choose.NoIcon();
    EXPECT_EQ(id, 0);
}

TEST_F(ImageDialogs, PictureChooserOkRule)
{
    int id = -1;
    {
        ImageListDlg empty(nullptr, db.get(), QStringLiteral("Select Image"), &id, nullptr);
        // The replaced chooser keeps a file dialog from blocking the test. An empty list stands
        // for a cancelled choice: nothing is added or selected, so OK stays disabled.
        empty.SetFileChooser([](QWidget*) { return QStringList(); });
        empty.AddFiles();
        EXPECT_TRUE(empty.List()->selectionModel()->selectedRows().isEmpty());
        EXPECT_FALSE(empty.OkButton()->isEnabled());
    }
    Store("Layout", 2, 0, Qt::blue, 300, 120);
    const int photo = Store("Photo", 2, 0, Qt::yellow, 120, 200);
    id = photo;
    ImageListDlg dlg(nullptr, db.get(), QStringLiteral("Select Image"), &id, nullptr);
    ASSERT_EQ(dlg.List()->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(dlg.List()->selectionModel()->selectedRows().front().row(), 1);
    EXPECT_TRUE(dlg.OkButton()->isEnabled());
    ASSERT_NE(dlg.Preview()->Image(), nullptr);
    Render(dlg, "picture_chooser.png");

    // Two dots in the name show that the image name ends at the first one: "site.plan.png" becomes
    // "site".
    const QString file = dir.filePath(QStringLiteral("site.plan.png"));
    // The longer side is limited to 1024, so 2048x512 is halved to 1024x256.
    QImage big(2048, 512, QImage::Format_RGB32);
    big.fill(Qt::gray);
    ASSERT_TRUE(big.save(file));
    dlg.SetFileChooser([&](QWidget*) { return QStringList{file}; });
    dlg.AddFiles();
    ASSERT_EQ(dlg.List()->selectionModel()->selectedRows().size(), 1);
    const int row = dlg.List()->selectionModel()->selectedRows().front().row();
    EXPECT_EQ(dlg.List()->model()->index(row, 0).data().toString(), QStringLiteral("site"));
    EXPECT_EQ(dlg.List()->model()->index(row, 1).data().toString(), QStringLiteral("1024x256 px"));
    dlg.accept();
    // The added picture gets its database id on accept, and that id replaces the photo's. Layout,
    // Photo and the new picture make the three rows counted below.
    EXPECT_GT(id, photo);
    dbtest::RawFile raw(path);
    EXPECT_EQ(raw.Int(QStringLiteral("SELECT COUNT(*) FROM Tbl_Images WHERE Type = 2;")), 3);
}

} // namespace
