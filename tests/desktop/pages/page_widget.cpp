/*
 * Drives CTab pages and their item windows as live Qt widgets and checks both what is shown and
 * what is stored. Page tests build a page from a Protocol record or through calls such as
 * AddTimeItem, act on it with mouse, key, command or scroll calls, then compare the geometry, the
 * window list or the record from MakeProtocolTab. Records hold places as percentages of the page,
 * windows hold them as fractions and the screen shows pixels, so a page needs its size before its
 * items are loaded. Two further tests cover the rich text editor and its font dialog.
 */
#include "support/FakeDb.h"

#include "model/Branch.h"
#include "model/DataCellFactory.h"
#include "model/dbinterface/GraphParams.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/Image.h"
#include "model/dbinterface/Protocol.h"
#include "pages/EditMyRichEdit.h"
#include "pages/PageGraphWnd.h"
#include "pages/Tab.h"
#include "pages/TabItems.h"
#include "platform/RichText.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// A database with an image table only.
class ImageDb : public I_Db
{
public:
    ImageDb() : I_Db(QStringLiteral("pages"), nullptr) {}
    QString GetTypeName() const override { return QStringLiteral("Images"); }
    QString GetConnectionText() const override { return QString(); }

    // Walks the map in ascending id order, so among duplicate names the lowest id wins. On a miss
    // id keeps the value the caller gave it.
    bool FindImageIdByName(const QString& name, int& id) override
    {
        for (const auto& [key, entry] : images) {
            if (entry.first == name) {
                id = key;
                return true;
            }
        }
        return false;
    }
    // A successful call allocates a new QImage and keeps no pointer to it here, so the receiver
    // has to delete it. A row with a null picture fails just like an unknown id, and picture is
    // then left untouched.
    bool ReadImageData(int id, QImage*& picture) override
    {
        const auto it = images.find(id);
        if (it == images.end() || it->second.second.isNull())
            return false;
        picture = new QImage(it->second.second);
        return true;
    }
    // Fills in the id and the name and does not look at the picture, so a row such as "broken" is
    // found here although ReadImageData refuses it.
    bool ReadImage(int id, tImage& image) override
    {
        const auto it = images.find(id);
        if (it == images.end())
            return false;
        image.ID = id;
        image.Name = it->second.first;
        return true;
    }

    // Keyed by image id; the pair holds the name and then the picture. Tests fill it directly
    // before they build the page.
    std::map<int, std::pair<QString, QImage>> images;
};

// A gauge-like picture with a magenta corner that must come out transparent.
QImage Gauge()
{
    // RGB32 has no alpha channel, so the magenta corner can turn transparent only through the way
    // the item treats that colour, not through the picture's own data.
    QImage image(240, 120, QImage::Format_RGB32);
    image.fill(QColor(30, 90, 160));
    QPainter p(&image);
    p.setBrush(QColor(250, 200, 40));
    p.drawEllipse(QRect(70, 10, 100, 100));
    p.fillRect(QRect(0, 0, 30, 30), QColor(255, 0, 255));
    return image;
}

// Gives the text a graph item keeps in its record: parameters of kind 7 with one cell entry that
// carries both an id and a name.
QString GraphText(const QString& cellName, int cellId)
{
    GraphParams params;
    params.dataType = 7;
    SVPXCRec* cell = params.Cells.AddNew();
    cell->DataCellId = cellId;
    cell->DCName = cellName;
    return params.ToText();
}

// A stored page: text, time, image and two graphs.
QString StoredPage()
{
    Protocol protocol;
    ProtocolTab* tab = protocol.Tabs.AddNew();
    tab->Name = QStringLiteral("Pump station");
    tab->TabType = ProtocolTab::kFree;
    // The four numbers are percentages of the page: at 800 x 600 the time item at x 55, y 2 starts
    // at pixel 440, 12. The order of the add calls becomes the order of the page's windows, so the
    // tests reach the text as 0, the time as 1, the image as 2 and the graphs as 3 and 4.
    auto add = [&](int type, double x, double y, double w, double h, const QString& text, int flags = 0) {
        ProtocolItem* item = tab->Items.AddNew();
        item->Type = type;
        item->x = x;
        item->y = y;
        item->w = w;
        item->h = h;
        item->text = text;
        item->Flags = flags;
    };
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextCharFormat title;
    title.setFontWeight(QFont::Bold);
    title.setFontPointSize(16);
    cursor.insertText(QStringLiteral("Pump P-101"), title);
    cursor.insertBlock();
    QTextCharFormat plain;
    plain.setFontPointSize(11);
    cursor.insertText(QStringLiteral("Bearing wear on the drive end; "), plain);
    // Copied from plain, so this run keeps size 11 and differs in colour and slant. The RTF
    // therefore has three differently formatted runs to preserve.
    QTextCharFormat red = plain;
    red.setForeground(QColor(200, 0, 0));
    red.setFontItalic(true);
    cursor.insertText(QStringLiteral("check in 2 weeks"), red);
    add(ProtocolItem::kText, 2, 2, 45, 22, platform::WriteRtf(doc));
    // Seven unpadded numbers from year down to milliseconds, the form that the time record
    // functions write and parse.
    add(ProtocolItem::kTime, 55, 2, 40, 10, QStringLiteral("2024 3 14 9 26 53 589"));
    // An image item stores the name of its picture, not the pixels, so the page's database must
    // have an entry called "gauge" for it to show anything.
    add(ProtocolItem::kImage, 55, 14, 40, 20, QStringLiteral("gauge"), ProtocolItem::kFlagKeepRatio);
    add(ProtocolItem::kGraph, 2, 38, 46, 58, GraphText(QStringLiteral("Motor DE spectrum"), 501));
    add(ProtocolItem::kGraph, 52, 38, 46, 58, GraphText(QStringLiteral("Motor NDE trend"), 502));
    return protocol.ToText();
}

// Builds a shown page from record text. The size is set before LoadProtocolTab because the
// percentages become pixels against the current page. The Protocol is local and dies on return, so
// both uses of its first tab happen in here. A null db is allowed, as the template test shows.
std::unique_ptr<CTab> PageFrom(const QString& text, I_Db* db, QSize size = QSize(800, 600))
{
    Protocol protocol;
    protocol.FromText(text);
    auto page = std::make_unique<CTab>(QStringLiteral("page"), db, protocol.GetFirstTab());
    page->resize(size);
    page->show();
    page->LoadProtocolTab();
    return page;
}

// Delivers the event synchronously, so a check can follow at once without an event loop. For a
// move, button is NoButton and buttons holds what is pressed; for a release, button names the one
// let go and buttons is empty. The global point is worked out from where the widget is at the time
// of the call.
void SendMouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(local), QPointF(w->mapToGlobal(local)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

} // namespace

TEST(Page, BuiltFromARecordMovedSavedAndRebuiltIdentically)
{
    ImageDb db;
    db.images[3] = {QStringLiteral("gauge"), Gauge()};
    const QString stored = StoredPage();
    auto page = PageFrom(stored, &db);
    const std::vector<ITabWnd*> windows = page->GetWindows();
    ASSERT_EQ(windows.size(), 5u);
    EXPECT_FALSE(windows[0]->IsGraphWnd());
    EXPECT_TRUE(windows[3]->IsGraphWnd());
    // No plant tree: the graphs have no cell, so they are empty graph windows.
    EXPECT_EQ(static_cast<CPageGraphWnd*>(windows[3])->GetKind(), PageGraphKind::Empty);

    // Drag the time item 100 pixels left and 30 down, and past the top.
    auto* time = static_cast<CTabTime*>(windows[1]);
    // At 800 pixels wide, 55 percent puts the left edge at 440, and 2 percent of 600 puts the top
    // at 12. The first drag should therefore end at 340, 42.
    const QPoint start = time->geometry().topLeft();
    const QPoint inside(20, 10);
    SendMouse(time, QEvent::MouseButtonPress, inside, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(time->IsMoving());
    SendMouse(time, QEvent::MouseMove, inside + QPoint(-100, 30), Qt::NoButton, Qt::LeftButton);
    // By now the item has moved, so the same local point maps to a global point another 100 pixels
    // left and 30 down. The position check below holds only if the release does not shift the item
    // a second time.
    SendMouse(time, QEvent::MouseButtonRelease, inside + QPoint(-100, 30), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(time->geometry().topLeft(), start + QPoint(-100, 30));
    SendMouse(time, QEvent::MouseButtonPress, inside, Qt::LeftButton, Qt::LeftButton);
    // A move of 5000 pixels up would leave the page; the drag is expected to stop with the top
    // edge at 0.
    SendMouse(time, QEvent::MouseMove, inside + QPoint(0, -5000), Qt::NoButton, Qt::LeftButton);
    SendMouse(time, QEvent::MouseButtonRelease, inside + QPoint(0, -5000), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(time->geometry().top(), 0);
    // The fraction has to follow the drag, since saving relies on it: 340 of 800 pixels is 0.425,
    // which goes into the record as x 42.5.
    const double movedX = time->GetRelativeRect().left;
    EXPECT_NEAR(movedX * 800, start.x() - 100, 1e-9);

    const std::unique_ptr<ProtocolTab> saved = page->MakeProtocolTab();
    ASSERT_EQ(saved->Items.GetCount(), 5);
    EXPECT_EQ(saved->Items.GetAt(1)->text, QStringLiteral("2024 3 14 9 26 53 589"));
    EXPECT_NEAR(saved->Items.GetAt(1)->x, movedX * 100, 1e-9);
    EXPECT_EQ(saved->Items.GetAt(1)->y, 0.0);
    // The stored text is parsed again as the reference, because the Protocol that PageFrom used no
    // longer exists.
    Protocol original;
    original.FromText(stored);
    EXPECT_EQ(saved->Items.GetAt(0)->text, original.GetFirstTab()->Items.GetAt(0)->text) << "RTF kept exactly";
    EXPECT_EQ(saved->Items.GetAt(2)->Flags, ProtocolItem::kFlagKeepRatio);

    // Rebuilt from what was saved, the page saves the same record again.
    Protocol resaved;
    // The saved tab is copied into a new Protocol so that the second page starts from text alone,
    // as a page loaded from storage would. Nothing can leak over from the live windows of the
    // first page.
    saved->CopyTo(resaved.Tabs.AddNew());
    auto rebuilt = PageFrom(resaved.ToText(), &db);
    const std::unique_ptr<ProtocolTab> again = rebuilt->MakeProtocolTab();
    EXPECT_EQ(again->ToText().toStdString(), saved->ToText().toStdString());
    // Comparing pixels as well as text catches a rounding step that would shift an item by one
    // pixel between saving and loading.
    EXPECT_EQ(rebuilt->GetWindows()[1]->GetWindow()->geometry(), time->geometry());

    // A resize keeps every window at its fractions.
    rebuilt->resize(1600, 1200);
    // The first graph was stored at x 2 and y 38, so after the resize to 1600 x 1200 it belongs at
    // 32, 456.
    const QRect grown = rebuilt->GetWindows()[3]->GetWindow()->geometry();
    EXPECT_EQ(grown.left(), int(0.02 * 1600));
    EXPECT_EQ(grown.top(), int(0.38 * 1200));
}

TEST(Page, StackingAndCloseCommandsOfAnItem)
{
    auto page = std::make_unique<CTab>(QStringLiteral("p"), nullptr, ProtocolTab::kFree);
    page->resize(600, 400);
    page->show();
    // Each item sits 10 pixels further right and down than the one before. The point 25, 25 used
    // below lies inside the second item (rows 10 to 29) and the third (rows 20 to 39) but below
    // the first, so it tells which of those two is on top.
    for (int i = 0; i < 3; ++i)
        page->AddTimeItem(nullptr, QRect(10 * i, 10 * i, 132, 20));
    // A copy of the list in its initial order; the expected lists below refer to windows by these
    // fixed positions, whatever the page's own order has become.
    std::vector<ITabWnd*> w = page->GetWindows();
    auto* first = static_cast<CTabFrameWnd*>(w[0]);
    auto* last = static_cast<CTabFrameWnd*>(w[2]);
    struct Case
    {
        CTabFrameWnd* item;
        unsigned command;
        std::vector<ITabWnd*> expected;
    };
    // The cases run on one page and each starts from the order the last one left, so they must not
    // be rearranged. First, the bottom item cannot go lower nor the top item higher. Then the
    // first item goes to the front, back to the bottom, and one step up, which swaps it with the
    // second.
    const Case cases[] = {
        {first, CTabFrameWnd::kCmdMoveBackward, {w[0], w[1], w[2]}},
        {last, CTabFrameWnd::kCmdMoveForward, {w[0], w[1], w[2]}},
        {first, CTabFrameWnd::kCmdMoveToFront, {w[1], w[2], w[0]}},
        {first, CTabFrameWnd::kCmdMoveToBack, {w[0], w[1], w[2]}},
        {first, CTabFrameWnd::kCmdMoveForward, {w[1], w[0], w[2]}},
    };
    for (const Case& c : cases) {
        c.item->OnCommand(c.command);
        EXPECT_EQ(page->GetWindows(), c.expected) << c.command;
    }
    // The last in the list is painted on top.
    EXPECT_EQ(page->childAt(QPoint(25, 25)), last);

    // Close: out of the list at once, the window goes with the event loop.
    QPointer<QWidget> closing(last);
    last->OnCommand(CTabFrameWnd::kCmdClose);
    EXPECT_EQ(page->GetWindows().size(), 2u);
    // Saving between the close command and the actual deletion must work and must already leave
    // out the closed item.
    EXPECT_FALSE(page->MakeProtocolTab()->ToText().isEmpty());
    EXPECT_EQ(page->MakeProtocolTab()->Items.GetCount(), 2);
    QApplication::sendPostedEvents();
    // Outside a running event loop a plain sendPostedEvents call leaves deferred deletes waiting,
    // so they are asked for by type. The QPointer then turns null, which proves that the widget
    // was destroyed and not merely hidden.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closing.isNull());
}

TEST(Page, FactoryKindsOnTemplateAndStoredPages)
{
    Protocol protocol;
    ProtocolTab* tab = protocol.Tabs.AddNew();
    tab->ProtocolType = ProtocolTab::kTemplate;
    tab->TabType = ProtocolTab::kA4;
    // Kind 7 has a graph window, while 16 and 300 have none of their own. All three must still
    // give an empty graph here, because no cell is found for the id 9.
    for (int kind : {7, 16, 300}) {
        GraphParams params;
        params.dataType = kind;
        params.Cells.AddNew()->DataCellId = 9;
        ProtocolItem* item = tab->Items.AddNew();
        item->Type = ProtocolItem::kGraph;
        item->text = params.ToText();
    }
    // An item type the page does not know must be skipped without stopping the load, hence three
    // windows for four items.
    ProtocolItem* reserved = tab->Items.AddNew();
    reserved->Type = 42;
    auto page = PageFrom(protocol.ToText(), nullptr);
    // No selected cell matches: one empty graph per graph item, the entries
    // cleared; nothing for the unknown item type.
    ASSERT_EQ(page->GetWindows().size(), 3u);
    for (ITabWnd* window : page->GetWindows()) {
        auto* graph = static_cast<CPageGraphWnd*>(window);
        EXPECT_EQ(graph->GetKind(), PageGraphKind::Empty);
        EXPECT_EQ(graph->GetGraphParams()->Cells.GetAt(0)->DataCellId, 0);
    }
    // Starts at 0 so that the check shows the call really wrote the "no alarm" colour to it.
    int colour = 0;
    EXPECT_EQ(page->GetAlarmColor(&colour), 1);
    EXPECT_EQ(colour, CTab::kNoAlarmColor);

    // The A4 page scrolls vertically over its whole height.
    EXPECT_TRUE(page->GetScrollBars().vertical.shown);
    EXPECT_EQ(page->GetPageRect().height(), page->GetScrollBars().vertical.maximum);
}

TEST(Page, EditorTogglesOnlyUniformSelectionsAndHandsBackRtf)
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("bold"), bold);
    cursor.insertText(QStringLiteral("plain"), QTextCharFormat());
    QString rtf = platform::WriteRtf(doc);
    // Kept to prove that the editor works on its own document and leaves the caller's string alone
    // until accept.
    const QString before = rtf;

    CEditMyRichEdit dialog(nullptr, &rtf);
    QTextEdit* editor = dialog.GetEditor();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("boldplain"));
    QTextCursor select(editor->document());
    select.setPosition(2);
    select.setPosition(6, QTextCursor::KeepAnchor); // "ldpl": mixed
    editor->setTextCursor(select);
    dialog.OnCommand(CEditMyRichEdit::kCmdBold);
    // QTextCursor::charFormat reports the character before the position, so 6 looks at the "l" of
    // "plain", which lies in both selections. The probe reads the live document and can be used
    // again after the next commands.
    QTextCursor probe(editor->document());
    probe.setPosition(6);
    EXPECT_NE(probe.charFormat().fontWeight(), QFont::Bold) << "a mixed selection is left alone";
    select.setPosition(4);
    select.setPosition(9, QTextCursor::KeepAnchor); // "plain": uniform
    editor->setTextCursor(select);
    // The selection stays in place between the two commands, so bold and underline both land on
    // "plain".
    dialog.OnCommand(CEditMyRichEdit::kCmdBold);
    dialog.OnCommand(CEditMyRichEdit::kCmdUnderline);
    EXPECT_EQ(probe.charFormat().fontWeight(), QFont::Bold);
    EXPECT_TRUE(probe.charFormat().fontUnderline());
    EXPECT_EQ(rtf, before) << "nothing changes before OK";
    dialog.accept();
    // Read back into a separate document, so the check covers the RTF that was handed over and not
    // the editor's own state. Position 9 looks at the final "n".
    QTextDocument back;
    platform::ReadRtf(rtf, back);
    QTextCursor last(&back);
    last.setPosition(9);
    EXPECT_EQ(last.charFormat().fontWeight(), QFont::Bold);
    EXPECT_TRUE(last.charFormat().fontUnderline());

    // The font dialog's choice: only exactly bold is bold, effects only on.
    QFont semibold(QStringLiteral("Arial"), 14);
    semibold.setWeight(QFont::DemiBold);
    // When Qt merges a character format, a property that is absent leaves the text's own value
    // alone, whereas one set to normal or false would override it. That is why hasProperty is
    // tested here and not just the value.
    const QTextCharFormat choice = FontChoiceFormat(semibold, Qt::blue);
    EXPECT_FALSE(choice.hasProperty(QTextFormat::FontWeight));
    EXPECT_FALSE(choice.hasProperty(QTextFormat::FontItalic));
    EXPECT_EQ(choice.fontPointSize(), 14.0);
    QFont heavy = semibold;
    heavy.setWeight(QFont::Bold);
    EXPECT_EQ(FontChoiceFormat(heavy, Qt::blue).fontWeight(), QFont::Bold);
}

// The font command opens one dialog; OK applies face, size and colour to the
// selection only, Cancel leaves every character as it was.
TEST(Page, EditorFontCommandAppliesOneChoiceOrNothing)
{
    struct Case
    {
        const char* name;
        bool accept;
    };
    const Case cases[] = {{"cancel", false}, {"ok", true}};
    const QStringList families = QFontDatabase::families();
    // Calling back() on an empty list is undefined, so the test stops here if the machine offers
    // no fonts.
    ASSERT_FALSE(families.isEmpty());
    // A face the machine has; DejaVu Sans lists an oblique as its first style.
    const QString face =
        families.contains(QStringLiteral("DejaVu Sans")) ? QStringLiteral("DejaVu Sans") : families.back();
    for (const Case& c : cases) {
        QTextDocument doc;
        QTextCursor cursor(&doc);
        QTextCharFormat plain;
        plain.setFontPointSize(10);
        QTextCharFormat red = plain;
        red.setForeground(QColor(200, 0, 0));
        cursor.insertText(QStringLiteral("plain"), plain);
        cursor.insertText(QStringLiteral("red"), red);
        QString rtf = platform::WriteRtf(doc);

        CEditMyRichEdit dialog(nullptr, &rtf);
        dialog.show();
        QTextEdit* editor = dialog.GetEditor();
        QTextCursor select(editor->document());
        // The text is "plainred", so positions 5 to 8 cover "red" and the first five characters
        // serve as the untouched part.
        select.setPosition(5);
        select.setPosition(8, QTextCursor::KeepAnchor); // "red"
        editor->setTextCursor(select);

        int dialogs = 0;
        // The font command is expected to block in a modal dialog, so the dialog has to be
        // operated from a timer that fires inside its event loop. The timer must therefore be
        // started before OnCommand is called.
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* chooser = qobject_cast<CFontColorDialog*>(QApplication::activeModalWidget());
            QWidget* other = QApplication::activeModalWidget();
            // The dialog may not be up yet on an early tick; the timer simply tries again 10
            // milliseconds later.
            if (!other)
                return;
            // Counts the ticks that find a modal dialog. As a dialog is closed on the tick that
            // finds it, a second one, for instance a separate colour dialog, would raise the count
            // to 2.
            ++dialogs;
            if (chooser && c.accept) {
                chooser->SetFont(QFont(face, 20));
                chooser->SetColor(QColor(0, 0, 255));
                chooser->accept();
            } else if (auto* d = qobject_cast<QDialog*>(other)) {
                // Handles the cancel case and also any unexpected dialog in the "ok" case. Without
                // it such a dialog would stay open and OnCommand would never return.
                d->reject();
            }
        });
        driver.start(10);
        dialog.OnCommand(CEditMyRichEdit::kCmdFont);
        driver.stop();
        EXPECT_EQ(dialogs, 1) << c.name << ": one dialog for font and colour";

        // Returns the format of the character before the position: 2 looks at the "l" of "plain"
        // and 7 at the "e" of "red".
        auto formatAt = [&](int position) {
            QTextCursor probe(editor->document());
            probe.setPosition(position);
            return probe.charFormat();
        };
        EXPECT_EQ(formatAt(2).fontPointSize(), 10.0) << c.name;
        // Tests for the property itself, since a black brush set explicitly would look the same on
        // screen and yet be stored as a colour.
        EXPECT_FALSE(formatAt(2).hasProperty(QTextFormat::ForegroundBrush)) << c.name << ": outside the selection";
        if (c.accept) {
            EXPECT_EQ(formatAt(7).fontPointSize(), 20.0);
            EXPECT_EQ(formatAt(7).fontFamilies().toStringList().value(0), face);
            EXPECT_EQ(formatAt(7).foreground().color(), QColor(0, 0, 255));
            EXPECT_FALSE(formatAt(7).fontItalic()) << "an upright font stays upright";
            EXPECT_NE(formatAt(7).fontWeight(), QFont::Bold);
        } else {
            EXPECT_EQ(formatAt(7).fontPointSize(), 10.0);
            EXPECT_EQ(formatAt(7).foreground().color(), QColor(200, 0, 0)) << "cancel keeps the colour";
            dialog.accept();
            // As stored by an editor in which nothing was done.
            QString untouched = platform::WriteRtf(doc);
            // A second editor loads and saves the same text without any command. Comparing with
            // its result, not with the original string, leaves aside whatever a load and save
            // round may change by itself.
            CEditMyRichEdit(nullptr, &untouched).accept();
            EXPECT_EQ(rtf, untouched) << "cancel changes nothing that is stored";
        }
    }
}

TEST(Page, ImageItemShowsItsPictureOrItsEmptyFrame)
{
    ImageDb db;
    db.images[1] = {QStringLiteral("gauge"), Gauge()};
    db.images[2] = {QStringLiteral("broken"), QImage()};
    auto page = std::make_unique<CTab>(QStringLiteral("p"), &db, ProtocolTab::kFree);
    page->resize(600, 400);
    page->show();
    struct Case
    {
        QString name;
        bool loaded;
    };
    // The three names cover a full row, a row whose picture is null, and no row at all; the last
    // fails in the name lookup, the second when the picture is read.
    const Case cases[] = {{QStringLiteral("gauge"), true}, {QStringLiteral("broken"), false},
                          {QStringLiteral("missing"), false}};
    for (const Case& c : cases) {
        ProtocolItem record;
        record.Type = ProtocolItem::kImage;
        record.text = c.name;
        record.Flags = 0;
        auto* item = new CTabImage(page.get(), &record, QRect(0, 0, 200, 100));
        QImage shot(item->size(), QImage::Format_ARGB32);
        item->render(&shot);
        // Asked after the render, so the check also holds if the picture is fetched as late as the
        // first paint.
        EXPECT_EQ(item->IsLoaded(), c.loaded) << c.name.toStdString();
        EXPECT_FALSE(item->GetKeepRatio());
        // The magenta corner is transparent on the white box.
        if (c.loaded) {
            // With no ratio flag the picture is stretched to the box, so its magenta corner still
            // takes an eighth of the width and a quarter of the height, and a point two pixels
            // inside the border falls into it.
            EXPECT_EQ(shot.pixelColor(CTabFrameWnd::kBorder + 2, CTabFrameWnd::kBorder + 2), QColor(Qt::white));
        }
        std::unique_ptr<ProtocolItem> saved(item->MakeProtocolItem());
        EXPECT_EQ(saved->text, c.name) << "the record keeps the name";
        // Deleted in the same pass, while the record it was made from still exists and before the
        // next item is placed on the same spot.
        delete item;
    }
}

// A picture of a page with every item kind, for looking at it.
TEST(Page, RendersTextTimeImageAndGraphs)
{
    ImageDb db;
    db.images[3] = {QStringLiteral("gauge"), Gauge()};
    auto page = PageFrom(StoredPage(), &db, QSize(900, 640));
    QImage shot(page->size(), QImage::Format_ARGB32);
    // Black is a colour the page is not expected to show at the tested points, so an area left
    // unpainted fails the white checks below.
    shot.fill(Qt::black);
    page->render(&shot);
    // The environment variable chooses where the picture is written; without it the temporary
    // directory is used.
    const QString dir = qEnvironmentVariable("PVX_RENDER_DIR", QDir::tempPath());
    ASSERT_TRUE(shot.save(QDir(dir).filePath(QStringLiteral("graph_page.png"))));
    // White page, and the text item's box is white inside its border.
    EXPECT_EQ(shot.pixelColor(450, 250), QColor(Qt::white));
    const QRect text = page->GetWindows()[0]->GetWindow()->geometry();
    EXPECT_EQ(shot.pixelColor(text.right() - 8, text.bottom() - 8), QColor(Qt::white));
}

TEST(Page, GraphsOfACellAreFoundRemovedAndClearedInOneTransaction)
{
    FakeDb db;
    CDataCell pump(&db, nullptr);
    pump.ID = 77;
    pump.SetName(QStringLiteral("Pump DE"));
    CDataCell fan(&db, nullptr);
    fan.ID = 78;
    // Declared after the database and the cells, so it is destroyed before them and its graphs
    // never outlive what they refer to.
    auto page = std::make_unique<CTab>(QStringLiteral("p"), &db, ProtocolTab::kFree);
    page->resize(600, 400);
    page->show();
    // Puts a graph of the given cells on the page. The parameters are passed on and not deleted
    // here.
    auto graphOf = [&](std::vector<CDataCell*> cells) {
        auto* params = new GraphParams;
        for (CDataCell* cell : cells)
            params->AddCell(cell);
        CPageGraphWnd* window = nullptr;
        EXPECT_TRUE(page->CreateGraphWnd(params, &window, QRect(0, 0, 100, 80)));
        return window;
    };
    CPageGraphWnd* both = graphOf({&pump, &fan});
    EXPECT_EQ(page->FindGraphOfCell(&fan), both);
    EXPECT_EQ(both->GetGraphParams()->Cells.GetAt(0)->DCName, QStringLiteral("Pump DE"));
    CPageGraphWnd* pumpOnly = graphOf({&pump});
    page->AddTextItem(nullptr, QRect(0, 100, 100, 30));
    // FindGraphOfCell gives a window only when exactly one graph shows the cell. The fan was in
    // one graph, the pump is now in two.
    EXPECT_EQ(page->FindGraphOfCell(&pump), nullptr) << "two graphs show it";
    EXPECT_EQ(page->GetActiveGraphWnd(), nullptr);

    QPointer<QWidget> gone(pumpOnly);
    // Removes both graphs, including the one that also shows the fan, so the pointer named both is
    // dangling from here on. Unlike the close command, the windows are gone at once, without any
    // event being dispatched.
    page->RemoveGraphsOfCell(&pump, false);
    EXPECT_TRUE(gone.isNull());
    ASSERT_EQ(page->GetWindows().size(), 1u);
    EXPECT_FALSE(page->GetWindows()[0]->IsGraphWnd());

    graphOf({&fan});
    // The page now holds a text item and a graph. Comparing against the count taken here shows
    // that clearing both opens a single transaction, whatever ran earlier.
    const int begins = db.Begins;
    page->ClearPage();
    EXPECT_TRUE(page->GetWindows().empty());
    EXPECT_EQ(db.Begins, begins + 1);
    EXPECT_FALSE(db.InTransaction);
}

TEST(Page, ScrollingMovesTheWindowsAndKeysWalkThem)
{
    auto page = std::make_unique<CTab>(QStringLiteral("p"), nullptr, ProtocolTab::kA4);
    page->resize(800, 600);
    page->show();
    page->AddTextItem(nullptr, QRect(10, 100, 200, 60));
    page->AddTimeItem(nullptr, QRect(300, 100, 140, 40));
    ASSERT_TRUE(page->GetScrollBars().vertical.shown);
    QWidget* text = page->GetWindows()[0]->GetWindow();
    // One line is 8 pixels, so the item at 100 is now drawn at 92.
    page->ScrollBy(Qt::Vertical, ScrollAction::LineForward);
    EXPECT_EQ(page->GetScrollPosition().y(), 8);
    EXPECT_EQ(text->y(), 92);
    page->ScrollBy(Qt::Vertical, ScrollAction::Other, 300);
    EXPECT_EQ(page->GetScrollPosition().y(), 8) << "a thumb position alone does not move the page";
    // Places are fractions of the whole page, whatever the scroll position.
    page->GetWindows()[0]->StoreRelativeRect();
    EXPECT_NEAR(page->GetWindows()[0]->GetRelativeRect().top * page->GetPageRect().height(), 100.0, 1e-9);

    // Tab walks the page's list and wraps; the item may grow to 5000 pixels.
    QApplication::setActiveWindow(page.get());
    // Focus is followed inside the active window, so the page has to be made active before the
    // focus can move from item to item.
    text->setFocus();
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(text, &tab);
    EXPECT_EQ(page->GetFocusedWindow(), page->GetWindows()[1]);
    QApplication::sendEvent(page->GetWindows()[1]->GetWindow(), &tab);
    EXPECT_EQ(page->GetFocusedWindow(), page->GetWindows()[0]);
    text->resize(200, 6000);
    EXPECT_EQ(text->height(), CTabFrameWnd::kMaxHeight);
}

TEST(Page, StoredPagesFindTheKindOfTheirFirstExistingCell)
{
    FakeDb db;
    auto* root = new CBranch(&db, nullptr, 1);
    db.TreeRoot.Reset(root);
    CDataCell* spectrum = CreateDataCell(7, &db, root);
    CDataCell* recording = CreateDataCell(16, &db, root);
    ASSERT_TRUE(spectrum && recording);
    // The ids are set by hand, as the cells were never stored. The page looks cells up in the tree
    // by these ids, so both cells are also attached to the root.
    spectrum->ID = 11;
    spectrum->SetName(QStringLiteral("DE spectrum"));
    spectrum->SetLines(1600);
    recording->ID = 12;
    root->AddChild(spectrum);
    root->AddChild(recording);

    auto page = std::make_unique<CTab>(QStringLiteral("p"), &db, ProtocolTab::kFree);
    page->resize(600, 400);
    page->show();
    struct Case
    {
        std::vector<int> ids;
        bool made;
        PageGraphKind kind;
    };
    const Case cases[] = {
        {{999, 11}, true, PageGraphKind::Spec}, // the first entry whose cell exists
        {{12}, false, PageGraphKind::None},     // recordings get no window
        {{999}, true, PageGraphKind::Empty},
    };
    for (const Case& c : cases) {
        auto* params = new GraphParams;
        for (int id : c.ids)
            params->Cells.AddNew()->DataCellId = id;
        // Starts as null, because a refused graph must leave the pointer alone as well as return
        // false.
        CPageGraphWnd* window = nullptr;
        EXPECT_EQ(page->CreateGraphWnd(params, &window, QRect(0, 0, 100, 80)), c.made);
        EXPECT_EQ(window != nullptr, c.made);
        if (window) {
            EXPECT_EQ(window->GetKind(), c.kind);
        }
    }

    // One graph of one cell takes the cell's kind and parameters.
    CPageGraphWnd* own = nullptr;
    // Here the cell itself is given, so kind, lines and name must be copied from it into the
    // parameters, and must then survive being saved to text and read back.
    page->AddGraphForCell(spectrum, &own, QRect(0, 0, 100, 80));
    ASSERT_NE(own, nullptr);
    const GraphParams* params = own->GetGraphParams();
    EXPECT_EQ(params->dataType, 7);
    EXPECT_EQ(params->lines, 1600);
    ASSERT_EQ(params->Cells.GetCount(), 1);
    EXPECT_EQ(params->Cells.GetAt(0)->DCName, QStringLiteral("DE spectrum"));
    std::unique_ptr<ProtocolItem> item(own->MakeProtocolItem());
    EXPECT_EQ(item->Type, ProtocolItem::kGraph);
    GraphParams back;
    ASSERT_TRUE(back.FromText(item->text));
    EXPECT_EQ(back.lines, 1600);
}

TEST(Page, PaperPageOfTwoSheetsMarksTheSheetEnd)
{
    Protocol protocol;
    ProtocolTab* tab = protocol.Tabs.AddNew();
    tab->TabType = ProtocolTab::kA4;
    // Percentages refer to the height of both sheets together. The time item ends 4 percent down,
    // so a scroll of 300 pixels takes it out of view and keeps it clear of the line that is
    // checked.
    tab->PagesNo = 2;
    ProtocolItem* time = tab->Items.AddNew();
    time->Type = ProtocolItem::kTime;
    time->x = 10;
    time->y = 1;
    time->w = 40;
    time->h = 3;
    time->text = QStringLiteral("2025 1 2 3 4 5 6");
    auto page = PageFrom(protocol.ToText(), nullptr, QSize(420, 700));
    // Track moves the page, unlike Other. Without this scroll the end of the first sheet would be
    // close to the lower edge of the 700 pixel window.
    page->ScrollBy(Qt::Vertical, ScrollAction::Track, 300);
    QImage shot(page->size(), QImage::Format_ARGB32);
    page->render(&shot);
    const QString dir = qEnvironmentVariable("PVX_RENDER_DIR", QDir::tempPath());
    ASSERT_TRUE(shot.save(QDir(dir).filePath(QStringLiteral("graph_page_sheets.png"))));
    // The first sheet ends at client width / (210 / 297), less the scroll.
    const int client = page->GetClientSize().width();
    // With a client 420 pixels wide a sheet would be about 594 high, which puts the line near row
    // 294 of the picture. The width is read from the page because a scroll bar may take some of
    // it.
    const int y = int(float(client) / (210.0f / 297.0f)) - 300;
    ASSERT_GT(y, 0);
    ASSERT_LT(y, shot.height());
    int grey = 0;
    for (int x = 0; x < 60; ++x)
        grey += shot.pixelColor(x, y) == QColor(128, 128, 128) ? 1 : 0;
    // Counts grey pixels among the first 60 and asks for more than 10, so the check does not
    // depend on the exact dot pattern.
    EXPECT_GT(grey, 10) << "a dotted line at " << y;
}
