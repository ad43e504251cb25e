/*
 * Checks the property kinds without any window: a fake grid writes each request it gets into a
 * log, and the tests call the editor callbacks themselves in place of a real editor. The first
 * test is a table in which every case builds a property, acts on it, and compares the final
 * display text and the whole log. Grid and callback share one log, so the order of warnings,
 * change notices and callbacks is checked as well. The other tests cover refused numbers under a
 * fixed locale, folder, font and check box calculations, and the striping of rows.
 */
#include "app/controls/PropertyItems.h"

#include "common/FileUtils.h"
#include "common/NumberText.h"

#include "QtPrinters.h"
#include "support/PinnedLocale.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

namespace {

// Records what the properties ask of their grid; answers the questions as scripted.
struct FakeGrid : IPropertyGridCtrl
{
    // The answers are set by a case before its property is used; the defaults allow editing and
    // cancel the colour dialog.
    bool allowEdit = true;
    bool colourOk = false;
    COLORREF colourAnswer = 0;
    QStringList log;
    void OnItemChanged(IPropertyItem* item) override { log << "changed " + item->GetName(); }
    bool IsItemEnabled(IPropertyItem*) override { return true; }
    bool CanEditItem(IPropertyItem*) override { return allowEdit; }
    void OpenEditBox(const QRect& cell, ICallBack*, const QString& text, bool border) override
    {
        // Only the top of the cell is logged, which is enough to show that the property moved it:
        // a cell at 20 gives an editor at 21.
        log << QString("edit %1 %2 at %3").arg(text).arg(border ? "border" : "plain").arg(cell.top());
    }
    void OpenDropDown(const QRect& cell, ICallBack*, const QStringList& items, int selected, bool editable,
                      const QString& editText) override
    {
        // With a list that is not editable and has no text, the third and fourth fields are empty
        // and leave two spaces before the "x". The expected logs contain them.
        log << QString("drop %1 sel %2 %3%4 x %5").arg(items.join('|')).arg(selected).arg(editable ? "editable " : "")
                   .arg(editText).arg(cell.left());
    }
    bool AskColor(COLORREF& c) override
    {
        // On a cancel the caller's colour is left as it was.
        if (colourOk)
            c = colourAnswer;
        return colourOk;
    }
    void ShowWarning(const QString& caption, const QString& text) override { log << caption + ": " + text; }
};

// Writes into the log it is given, normally the grid's, so both kinds of entry keep their common
// order.
struct Callback : ICallBack
{
    QStringList* log;
    explicit Callback(QStringList* l) : log(l) {}
    void OnPropertyChanged(IPropertyItem* p, int reserved) override
    {
        *log << QString("callback %1 %2").arg(p->GetName()).arg(reserved);
    }
};

// Left 100, top 20, 120 wide, 18 high. Edit boxes are expected at top 21 and lists at left 101,
// one pixel further in.
const QRect kCell(100, 20, 120, 18);

} // namespace

TEST(PropertyKinds, ValueParseClampAndDisplay)
{
    const UnitDesc mm(UR_Meter, 5), velocity(UR_MeterPerSec, 5), g(UR_G, 4);
    // make may also set the grid's answers before it builds the property. display and log describe
    // the state after act has run.
    struct Case
    {
        const char* name;
        std::function<IPropertyItem*(FakeGrid&, ICallBack*)> make;
        std::function<void(IPropertyItem*)> act;
        QString display;
        QStringList log;
    } cases[] = {
        {"header takes the click and ignores it",
         [](FakeGrid& g, ICallBack*) { return new CSeparatorProperty(&g, "General"); },
         [](IPropertyItem* p) { EXPECT_TRUE(p->StartEdit(kCell)); }, "", {}},
        {"check box toggles and tells the grid",
         [](FakeGrid& g, ICallBack*) { return new CCheckBoxProperty(&g, "Flag", false); },
         [](IPropertyItem* p) { p->StartEdit(kCell); }, "1", {"changed Flag"}},
        {"check box in a grid that refuses edits",
         [](FakeGrid& g, ICallBack*) { g.allowEdit = false; return new CCheckBoxProperty(&g, "Flag", false); },
         [](IPropertyItem* p) { EXPECT_TRUE(p->StartEdit(kCell)); }, "0", {}},
        {"read-only text never edits",
         [](FakeGrid& g, ICallBack*) { return new CStaticProperty(&g, "Version", "1.2", 1); },
         [](IPropertyItem* p) { EXPECT_FALSE(p->StartEdit(kCell)); }, "1.2", {}},
        {"text takes what was typed and tells nobody",
         [](FakeGrid& g, ICallBack*) { return new CEditTextProperty(&g, "Name", "Pump", true); },
         [](IPropertyItem* p) {
             // StartEdit only asks the grid for an edit box, which the fake just logs. The next
             // call plays the editor's part and hands over the text, whose outer spaces are kept.
             p->StartEdit(kCell);
             // A cross-cast: the property is both an item and the callback of its own editor, and
             // IPropertyItem alone does not offer OnEditorText.
             dynamic_cast<ICallBack*>(p)->OnEditorText(" Fan 2 ");
         },
         " Fan 2 ", {"edit Pump plain at 21"}},
        {"text that may not be edited",
         [](FakeGrid& g, ICallBack*) { return new CEditTextProperty(&g, "Name", "Pump", false); },
         [](IPropertyItem* p) { EXPECT_FALSE(p->StartEdit(kCell)); }, "Pump", {}},
        {"integer starts clamped, refuses 1 000 outside 2..16",
         [](FakeGrid& g, ICallBack* c) { return new CEditIntProperty(&g, "Lines", 20, 2, 16, c); },
         [](IPropertyItem* p) {
             // The starting value 20 has already been cut to the maximum, so the box opens with
             // 16.
             p->StartEdit(kCell);
             // Read as one number, 1000, and so refused for its range and not as text.
             dynamic_cast<ICallBack*>(p)->OnEditorText("1 000");
         },
         "16", {"edit 16 border at 21", "Warning: Lines - Value must be between <2, 16>"}},
        {"integer in range is taken with the callback",
         [](FakeGrid& g, ICallBack* c) { return new CEditIntProperty(&g, "Lines", 5, 2, 16, c); },
         [](IPropertyItem* p) { dynamic_cast<ICallBack*>(p)->OnEditorText("7"); }, "7", {"callback Lines 0"}},
        {"integer with reversed bounds accepts anything, starts at the min",
         [](FakeGrid& g, ICallBack* c) { return new CEditIntProperty(&g, "Any", 7, 10, 5, c); },
         [](IPropertyItem* p) {
             // The minimum is looked at first: 7 is below 10 and becomes 10. In the next case 11
             // is not below 10 but is above 5, so it becomes 5.
             EXPECT_EQ(dynamic_cast<CEditIntProperty*>(p)->value, 10);
             // Reversed bounds switch the range check off for typed values.
             dynamic_cast<ICallBack*>(p)->OnEditorText("-99999");
         },
         FormatInteger(-99999), {"callback Any 0"}},
        {"integer with reversed bounds above the min starts at the max",
         [](FakeGrid& g, ICallBack* c) { return new CEditIntProperty(&g, "Any", 11, 10, 5, c); },
         [](IPropertyItem*) {}, "5", {}},
        {"real number above its range warns with three decimals",
         [](FakeGrid& g, ICallBack* c) { return new CEditDblProperty(&g, "Gain", 1.23456, 0, 100000, c); },
         [](IPropertyItem* p) { dynamic_cast<ICallBack*>(p)->OnEditorText("200000"); }, FormatNumber(1.23456, 4),
         {"Warning: Gain - Value must be between <0.000, 100000.000>"}},
        {"real number with an infinite bound takes the int range",
         [](FakeGrid& g, ICallBack* c) { return new CEditDblProperty(&g, "Gain", 3, -std::numeric_limits<double>::infinity(), 10, c); },
         [](IPropertyItem* p) {
             auto* d = dynamic_cast<CEditDblProperty*>(p);
             // One infinite bound replaces both, so the finite maximum of 10 is gone too and 12.5
             // is accepted below.
             EXPECT_EQ(d->min, -2147483648.0);
             EXPECT_EQ(d->max, 2147483647.0);
             dynamic_cast<ICallBack*>(p)->OnEditorText("12.5");
         },
         FormatNumber(12.5, 4), {"callback Gain 0"}},
        {"text-and-data list with unknown data shows nothing; an unknown text gives 0",
         [](FakeGrid& g, ICallBack* c) {
             return new CComboTextDataProperty(&g, "Mode", {{"A", 1}, {"B", 2}, {"A2", 1}}, 7, c);
         },
         [](IPropertyItem* p) {
             auto* d = dynamic_cast<CComboTextDataProperty*>(p);
             // No pair has the data 7, so nothing is selected, the list opens at -1 and the data
             // reads as 0.
             EXPECT_EQ(d->GetSelectedData(), 0);
             p->StartEdit(kCell);
             // A text outside the list is not refused; it sets the data to 0. The two texts and
             // the close leave a single callback in the log.
             d->OnEditorText("Z");
             EXPECT_EQ(d->data, 0);
             d->OnEditorText("B");
             d->OnEditorClosed();
         },
         "B", {"drop A|B|A2 sel -1  x 101", "callback Mode 0"}},
        {"text-and-data list opens on the last pair of the data",
         [](FakeGrid& g, ICallBack* c) {
             // Data 1 fits both "A" and "A2". The display takes the first match, while the list
             // opens on the last, index 2.
             return new CComboTextDataProperty(&g, "Mode", {{"A", 1}, {"B", 2}, {"A2", 1}}, 1, c);
         },
         [](IPropertyItem* p) { p->StartEdit(kCell); }, "A", {"drop A|B|A2 sel 2  x 101"}},
        {"number list: text, typed number, range warning",
         [](FakeGrid& g, ICallBack* c) {
             return new CComboIntTextProperty(&g, "Lines", {{"Off", 0}, {"On", 1}}, 5, true, 0, 100, c);
         },
         [](IPropertyItem* p) {
             auto* d = dynamic_cast<CComboIntTextProperty*>(p);
             // 5 has no text in the list, so the number itself is shown and no entry is selected.
             EXPECT_EQ(d->DisplayText(), "5");
             p->StartEdit(kCell);
             // "On" is taken with a callback, 300 is above 100 and only warns, 42 is taken with a
             // callback, and closing adds one more. The log has them in this order.
             d->OnEditorText("On");
             d->OnEditorText("300");
             d->OnEditorText("42");
             d->OnEditorClosed();
         },
         "42",
         {"drop Off|On sel -1 editable 5 x 101", "callback Lines 0", "Warning: Lines - Value must be between <0, 100>",
          "callback Lines 0", "callback Lines 0"}},
        {"unit list: every equal text selects in turn",
         [&](FakeGrid& gr, ICallBack* c) {
             // The grid is called gr here so that g still means the unit, which is not in the
             // list.
             return new CComboUnitProperty(&gr, "Unit", {mm, velocity, velocity}, g, c);
         },
         [&](IPropertyItem* p) {
             auto* d = dynamic_cast<CComboUnitProperty*>(p);
             EXPECT_EQ(d->index, 0); // not in the list: the first
             // The text fits entries 1 and 2. Both are selected one after the other, which gives
             // two callbacks and ends at 2.
             d->OnEditorText(GetUnitText(velocity));
             EXPECT_EQ(d->index, 2);
         },
         GetUnitText(velocity), {"callback Unit 0", "callback Unit 0"}},
        {"empty unit list shows nothing",
         [](FakeGrid& g, ICallBack* c) { return new CComboUnitProperty(&g, "Unit", {}, UnitDesc(), c); },
         [](IPropertyItem* p) {
             UnitDesc u;
             // An empty list has no first entry to fall back on, so the index is -1 and the getter
             // returns false.
             EXPECT_FALSE(dynamic_cast<CComboUnitProperty*>(p)->GetSelectedUnit(u));
             EXPECT_EQ(dynamic_cast<CComboUnitProperty*>(p)->index, -1);
         },
         "", {}},
        {"name-and-text list clamps its index and selects without callback",
         [](FakeGrid& g, ICallBack* c) {
             return new CComboNameTextProperty(&g, "Lang", {{"English", "en.lng"}, {"Deutsch", "de.lng"},
                                                            {"Cesky", "cz.lng"}}, 7, c);
         },
         [](IPropertyItem* p) {
             auto* d = dynamic_cast<CComboNameTextProperty*>(p);
             // Index 7 is cut to the last of the three entries.
             EXPECT_EQ(d->index, 2);
             p->SetEnabled(0); // not asked by this kind
             EXPECT_TRUE(p->StartEdit(kCell));
             d->OnEditorText("English");
             CStringPair pair;
             ASSERT_TRUE(d->GetSelectedItem(pair));
             EXPECT_EQ(pair.second, "en.lng");
             // The one callback in the log comes from closing, not from choosing "English".
             d->OnEditorClosed();
         },
         "English", {"drop English|Deutsch|Cesky sel 2  x 101", "callback Lang 0"}},
        {"empty name-and-text list refuses editing",
         [](FakeGrid& g, ICallBack* c) { return new CComboNameTextProperty(&g, "Lang", {}, 0, c); },
         [](IPropertyItem* p) {
             // The log stays empty as well: with nothing to choose from, no list is asked for.
             EXPECT_FALSE(p->StartEdit(kCell));
             CStringPair pair;
             EXPECT_FALSE(dynamic_cast<CComboNameTextProperty*>(p)->GetSelectedItem(pair));
         },
         "", {}},
        {"colour: the dialog's colour on OK",
         [](FakeGrid& g, ICallBack*) {
             g.colourOk = true;
             // COLORREF keeps red in the lowest byte: 0x00FF8000 is red 0, green 128, blue 255,
             // which is the text expected at the end.
             g.colourAnswer = 0x00FF8000;
             return new CColorProperty(&g, "Back", 0x00332211);
         },
         [](IPropertyItem* p) {
             // 0x11, 0x22 and 0x33, read from the lowest byte up, are 17, 34 and 51.
             EXPECT_EQ(p->DisplayText(), "[17, 34, 51]");
             p->StartEdit(kCell);
         },
         "[0, 128, 255]", {"changed Back"}},
        {"colour: a cancelled dialog changes nothing",
         [](FakeGrid& g, ICallBack*) { return new CColorProperty(&g, "Back", 0x00332211); },
         [](IPropertyItem* p) { p->StartEdit(kCell); }, "[17, 34, 51]", {}},
        {"folder: cancelled keeps the path and still tells the grid",
         [](FakeGrid& g, ICallBack*) {
             // An empty picker counts as a cancelled dialog. The path stays, yet the grid is still
             // told of a change, unlike with the colour.
             SetFolderPicker({});
             return new CDirectoryProperty(&g, "Reports", "/data/reports");
         },
         [](IPropertyItem* p) { p->StartEdit(kCell); }, "/data/reports", {"changed Reports"}},
        {"font shows face and points; a cancelled dialog changes nothing",
         [](FakeGrid& g, ICallBack*) {
             LOGFONT font;
             const QString face = "Arial";
             for (int i = 0; i < face.size(); ++i)
                 font.lfFaceName[i] = face[i].unicode();
             // A negative height is the character height in pixels: at 96 dpi, 16 * 72 / 96 gives
             // 12 points.
             font.lfHeight = -16;
             return new CFontProperty(&g, "Axis font", font, 0x000000FF);
         },
         [](IPropertyItem* p) { EXPECT_TRUE(p->StartEdit(kCell)); }, "Arial, 12", {}},
        {"integer greyed by SetEnabled(0) opens no editor",
         [](FakeGrid& g, ICallBack* c) { return new CEditIntProperty(&g, "Lines", 5, 2, 16, c); },
         [](IPropertyItem* p) {
             p->SetEnabled(0);
             EXPECT_FALSE(p->StartEdit(kCell));
         },
         "5", {}},
    };
    for (const Case& c : cases) {
        // The order of these three matters: the property points at the callback and the grid, and
        // is destroyed before them.
        FakeGrid grid;
        Callback callback(&grid.log);
        std::unique_ptr<IPropertyItem> item(c.make(grid, &callback));
        c.act(item.get());
        EXPECT_EQ(item->DisplayText(), c.display) << c.name;
        // The whole log is compared, so a call too many fails a case just as a missing one does.
        EXPECT_EQ(grid.log, c.log) << c.name;
    }
}

// A typed number that a number row cannot take leaves the value and warns by
// the row's name: the range for a number outside it, "not a number" for text,
// an empty cell, numbers no type holds and a comma that groups thousands here.
TEST(PropertyKinds, TypedNumbersTheRowCannotTakeAreRefusedByName)
{
    // With the comma fixed as the group sign, "2,5" is a badly grouped number. Under a locale with
    // a decimal comma it would be read as 2.5 and accepted.
    const PinnedLocale locale(QStringLiteral("."), QStringLiteral(","));
    const QString notNumber = QStringLiteral("Warning: %1 - '%2' is not a number!");
    const QString outside = QStringLiteral("Warning: %1 - Value must be between <%2>");
    struct Case
    {
        const char* typed;
        bool number; // outside the range rather than no number
    } cases[] = {
        {"abc", false}, {"", false}, {"1e400", false}, {"-1e400", false}, {"inf", false},
        {"nan", false}, {"2,5", false}, {"12a", false}, {"-5", true}, {"1e6", true},
    };
    // One flag serves all three rows because -5 is below every minimum and 1e6 above every
    // maximum, 90, 100000 and 100.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromLatin1(c.typed);
        FakeGrid grid;
        Callback callback(&grid.log);
        CEditIntProperty angle(&grid, QStringLiteral("Angle [°]"), 45, 0, 90, &callback);
        // No StartEdit comes first, so the log holds warnings only and no opened editors.
        angle.OnEditorText(typed);
        CEditDblProperty scale(&grid, QStringLiteral("Acceleration"), 5, 0, 100000, &callback);
        scale.OnEditorText(typed);
        CComboIntTextProperty lines(&grid, QStringLiteral("Lines"), {{"Off", 0}}, 5, true, 0, 100, &callback);
        lines.OnEditorText(typed);
        EXPECT_EQ(angle.value, 45);
        EXPECT_EQ(scale.value, 5);
        EXPECT_EQ(lines.value, 5);
        // The rows warn in the order they were tried, and any callback would show up as an extra
        // entry. Passing both arguments to one arg() call fills the markers in a single pass, so
        // typed text is never searched for markers itself.
        const QStringList expected =
            c.number ? QStringList{outside.arg(QStringLiteral("Angle [°]"), QStringLiteral("0, 90")),
                                   outside.arg(QStringLiteral("Acceleration"), QStringLiteral("0.000, 100000.000")),
                                   outside.arg(QStringLiteral("Lines"), QStringLiteral("0, 100"))}
                     : QStringList{notNumber.arg(QStringLiteral("Angle [°]"), typed),
                                   notNumber.arg(QStringLiteral("Acceleration"), typed),
                                   notNumber.arg(QStringLiteral("Lines"), typed)};
        EXPECT_EQ(grid.log, expected);
    }
    // Grouped thousands are one number.
    FakeGrid grid;
    // This row has no callback; an accepted value must work without one.
    CEditIntProperty count(&grid, QStringLiteral("Count"), 1, 0, 50000, nullptr);
    count.OnEditorText(QStringLiteral("12,500"));
    EXPECT_EQ(count.value, 12500);
    EXPECT_TRUE(grid.log.isEmpty());
}

TEST(PropertyKinds, FolderFontAndCheckBoxGeometry)
{
    QTemporaryDir dir;
    // Answers with the folder only when it is handed the row's present path, so the check below
    // also proves that "/old" was passed on. Anything else gets an empty string, which means
    // cancelled.
    SetFolderPicker([&](const QString& initial, QObject*) { return initial == "/old" ? dir.path() : QString(); });
    FakeGrid grid;
    CDirectoryProperty folder(&grid, "Reports", "/old");
    folder.StartEdit(kCell);
    EXPECT_EQ(folder.path, dir.path());
    // The picker refers to the local dir and is cleared before that goes.
    SetFolderPicker({});

    LOGFONT font;
    const QString face = "Arial";
    for (int i = 0; i < face.size(); ++i)
        font.lfFaceName[i] = face[i].unicode();
    font.lfHeight = -16;
    CFontProperty fontProperty(&grid, "Axis font", font, 0);
    // The 3 has no effect with a negative height. Taken off the 16 pixels it would leave 13, which
    // is 9.75 points and would show as 10.
    EXPECT_EQ(fontProperty.DisplayTextAt(96, 3), "Arial, 12");
    // A positive height includes the leading, which is taken off first: (20 - 4) * 72 / 96 = 12.
    EXPECT_EQ(CFontProperty::Points(20, 4, 96), 12);
    EXPECT_EQ(CFontProperty::Points(-13, 0, 96), 10); // 9.75 rounds to 10
    // -9.75 is rounded to the nearest whole number, so a plain integer division, which gives -9,
    // would not do.
    EXPECT_EQ(PropertyGridRules::MulDiv(-13, 72, 96), -10);
    // Division by zero is answered with -1 and does not crash.
    EXPECT_EQ(PropertyGridRules::MulDiv(1, 1, 0), -1);

    // Side h = 18 - 6 = 12, centred at 160, from 2 below the top; edges included.
    EXPECT_EQ(CCheckBoxProperty::BoxRect(QRect(100, 20, 120, 18)), QRect(QPoint(154, 22), QPoint(166, 34)));
}

TEST(PropertyKinds, StripesCountFromTheNearestHeader)
{
    FakeGrid grid;
    std::vector<std::unique_ptr<IPropertyItem>> owned;
    // Ownership stays in owned; the lists passed to StripeColor hold plain pointers.
    auto add = [&](IPropertyItem* p) {
        owned.emplace_back(p);
        return p;
    };
    // The indexes are General 0, a 1, b 2, c 3, Look 4 and d 5.
    std::vector<IPropertyItem*> withHeaders = {
        add(new CSeparatorProperty(&grid, "General")), add(new CStaticProperty(&grid, "a", "", 0)),
        add(new CStaticProperty(&grid, "b", "", 0)),    add(new CStaticProperty(&grid, "c", "", 0)),
        add(new CSeparatorProperty(&grid, "Look")),    add(new CStaticProperty(&grid, "d", "", 0))};
    const QColor yellow(255, 250, 205), white(255, 255, 255);
    EXPECT_EQ(PropertyGridRules::StripeColor(withHeaders, 1), yellow);
    EXPECT_EQ(PropertyGridRules::StripeColor(withHeaders, 2), white);
    EXPECT_EQ(PropertyGridRules::StripeColor(withHeaders, 3), yellow);
    // Row 5 is the first below "Look", so it is yellow like row 1, the first below "General".
    EXPECT_EQ(PropertyGridRules::StripeColor(withHeaders, 5), yellow);
    // Just a, b and c, without a header. Counting then starts as if one stood right above row 0.
    std::vector<IPropertyItem*> plain(withHeaders.begin() + 1, withHeaders.begin() + 4);
    EXPECT_EQ(PropertyGridRules::StripeColor(plain, 0), yellow);
    EXPECT_EQ(PropertyGridRules::StripeColor(plain, 1), white);
}
