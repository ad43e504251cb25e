/*
 * Pins the markup helpers that reports are put together from, and the calculations behind their
 * cells: text contrast, abbreviations, magnitudes, percentages and units. Several tests run a
 * table of inputs through one function and compare exact results. Severities come from the list in
 * a FakeDb, which the functions query by id or read whole; SeverityDb lets that list be filled by
 * the creation of the defaults. Percent texts depend on the locale, so their test runs under
 * PinnedLocale.
 */
#include "support/FakeDb.h"
#include "model/DataCellStatic.h"
#include "model/dbinterface/StatValue.h"
#include "pages/reports/HtmlMarkup.h"
#include "platform/Locale.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// The override outlives a single test unless it is cleared, so TearDown resets it with a null
// pointer, which googletest also runs after a failed test body. The comma grouping expected in
// texts such as "+2,050%" rests on a default LocaleInfo.
class PinnedLocale : public testing::Test
{
protected:
    void SetUp() override
    {
        platform::LocaleInfo info;
        platform::SetLocaleOverride(&info);
    }
    void TearDown() override { platform::SetLocaleOverride(nullptr); }
};

TEST(ReportMarkup, HelpersKeepTheirBlanksAndQuotes)
{
    struct Case
    {
        QString made;
        const char* expected;
    };
    // Colours carry red in the low byte: 0xFF8000 has red 00, green 80 and blue FF, hence
    // "#0080FF". White gets no style attribute, and empty attributes still leave the blank in "<th
    // >".
    const Case cases[] = {
        {HtmlHeaderCell(QStringLiteral("Name"), QString()), "<th >Name</th>"},
        {HtmlHeaderCell(QStringLiteral("Date"), QStringLiteral("width =\"49%\"")), "<th width =\"49%\">Date</th>"},
        {HtmlTag(QStringLiteral("p"), QStringLiteral("x")), "<p>x</p>"},
        {HtmlCell(QStringLiteral("&nbsp")), "<td>&nbsp</td>"},
        {HtmlCellWithAttrs(QStringLiteral("colspan=\"8\""), QString()), "<td colspan=\"8\"></td>"},
        {HtmlColorCell(255, QStringLiteral("D")), "<td bgcolor=\"#FF0000\" style=\"color:#000000;font-weight:bold\">D</td>"},
        {HtmlColorCell(0xFF8000, QStringLiteral("A")), "<td bgcolor=\"#0080FF\" style=\"color:#000000;font-weight:bold\">A</td>"},
        {HtmlColorCell(0xFFFFFF, QString()), "<td bgcolor=\"#FFFFFF\"></td>"},
        {HtmlRow(QStringLiteral("<td>1</td>")), "<tr><td>1</td></tr>"},
        {HtmlHeading(2, QStringLiteral("Pump")), "<div class=\"myH2\">Pump</div>"},
        {HtmlLineBreak(), "<br />"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.made, QString::fromUtf8(c.expected));
}

// Contrast ratio of two colours by the web's accessibility rules (1 to 21).
double ContrastRatio(QColor a, QColor b)
{
    const auto luminance = [](QColor c) {
        const auto channel = [](int v) {
            const double x = v / 255.0;
            return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        // The weights add up to 1, so black gives 0 and white gives 1.
        return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // Taking the larger value on top makes the order of the arguments irrelevant. The 0.05 keeps
    // black from dividing by zero: white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The text and background colours a browser shows a table cell's markup in;
// the report page writes black unless the cell says otherwise.
std::pair<QColor, QColor> CellColours(const QString& markup)
{
    const QRegularExpressionMatch back = QRegularExpression(QStringLiteral("bgcolor=\"(#[0-9A-F]{6})\"")).match(markup);
    // The colon keeps this pattern from matching "bgcolor=", where an equals sign follows. Both
    // patterns take upper-case digits only.
    const QRegularExpressionMatch text = QRegularExpression(QStringLiteral("color:(#[0-9A-F]{6})")).match(markup);
    return {text.hasMatch() ? QColor(text.captured(1)) : QColor(Qt::black),
            back.hasMatch() ? QColor(back.captured(1)) : QColor(Qt::white)};
}

// Keeps the severities a new database is given.
class SeverityDb : public FakeDb
{
public:
    // Storing the list and reporting success lets CreateDefaultSeverities finish, after which the
    // test reads the defaults back through GetSeverities.
    bool SaveSeverities(std::vector<SeverityRec>& severities) override
    {
        Severities = severities;
        return true;
    }
    bool ReadSeverities() override { return true; }
};

TEST(ReportMarkup, SeverityCellTextReadsOnEverySeverityColour)
{
    // A new database's severities, then colours a user may give them: a sweep
    // over the colour cube and the darkest and middle greys.
    SeverityDb db;
    ASSERT_TRUE(db.CreateDefaultSeverities());
    std::vector<SeverityRec> defaults;
    db.GetSeverities(defaults);
    ASSERT_EQ(defaults.size(), 4u);
    std::vector<int> colours;
    for (const SeverityRec& level : defaults)
        colours.push_back(level.Color);
    // Steps of 17 reach 255 exactly, so each channel takes 16 values with both ends included,
    // 4,096 colours in all.
    for (int r = 0; r < 256; r += 17)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 17)
                colours.push_back(r | g << 8 | b << 16);
    // White text has a contrast of about 4.54 on 0x767676 but 4.48 on 0x777777, so the two greys
    // lie on either side of the 4.5 bound.
    colours.insert(colours.end(), {0x000000, 0x767676, 0x777777, 0x800000, 0x000080, 0x0000FF, 0xFF0000});
    for (int colour : colours)
    {
        const QString markup = HtmlColorCell(colour, QStringLiteral("7.72"));
        const auto [text, back] = CellColours(markup);
        EXPECT_EQ(back, QColor(colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF)) << markup.toStdString();
        // One of black and white can always meet this bound: their two ratios on the same
        // background multiply to 21, so the larger is at least the root of 21, about 4.58.
        EXPECT_GE(ContrastRatio(text, back), 4.5) << markup.toStdString();
    }
    // The shipped colours, Danger's saturated red among them, write their text
    // bold in a colour of the cell's own: thin black on that red read as dark
    // red, and a style sheet's text colour must not meet them.
    for (const SeverityRec& level : defaults) {
        // Even an empty text must bring the style along. A default severity coloured white would
        // fail here, since white cells carry no style.
        const QString markup = HtmlColorCell(level.Color, QString());
        EXPECT_TRUE(markup.contains(QLatin1String("font-weight:bold"))) << markup.toStdString();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("style=\"color:#[0-9A-F]{6}")).match(markup).hasMatch())
            << markup.toStdString();
    }
}

TEST(ReportMarkup, EscapingTouchesOnlyTheFiveMarkupCharacters)
{
    // The ampersands of the new entities must not be escaped again: "<" becomes "&lt;", not
    // "&amp;lt;".
    EXPECT_EQ(HtmlEscape(QStringLiteral("<b>&\"x'")), QStringLiteral("&lt;b&gt;&amp;&quot;x&#39;"));
    const QString plain = QString::fromUtf8("Čerpadlo 1 – Ölpumpe [mm/s] İ");
    EXPECT_EQ(HtmlEscape(plain), plain);
}

TEST(ReportMarkup, AbbreviationLengthTellsNamesApartIgnoringCase)
{
    struct Case
    {
        std::vector<QString> names;
        int length;
    };
    // The length is the shortest prefix that differs between all names. "Alarm" and "Alert" share
    // "Al" and part at the third letter. "ok" against "OKAY" also needs 3, although the first name
    // is then shorter than the prefix.
    const Case cases[] = {
        {{QStringLiteral("Alarm"), QStringLiteral("Alert")}, 3},
        {{QStringLiteral("Good"), QStringLiteral("Alert"), QStringLiteral("Danger")}, 1},
        {{QStringLiteral("Ok")}, 1},
        {{QStringLiteral("ok"), QStringLiteral("OKAY")}, 3},
        // High and high never differ: the search gives up, whole names remain.
        {{QStringLiteral("High"), QStringLiteral("high"), QStringLiteral("Low")}, 1001},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetAbbrevLength(c.names), c.length) << c.names.front().toStdString();
}

TEST(ReportMarkup, AbbreviationsAndLegendFollowTheSeverityList)
{
    FakeDb db;
    db.Severities = {{7, QStringLiteral("High"), 255, 1}, {8, QStringLiteral("high"), 0, 2}, {9, QStringLiteral("Low"), 0, 3}};
    SeverityAbbrevs abbrevs;
    ASSERT_TRUE(BuildSeverityAbbrevs(abbrevs, &db));
    ASSERT_EQ(abbrevs.size(), 3u);
    EXPECT_EQ(abbrevs[0].abbrev, QStringLiteral("High"));
    EXPECT_EQ(abbrevs[1].abbrev, QStringLiteral("high"));
    EXPECT_EQ(abbrevs[2].abbrev, QStringLiteral("Low"));
    EXPECT_EQ(GetSeverityAbbrev(abbrevs, 9), QStringLiteral("Low"));
    EXPECT_EQ(GetSeverityAbbrev(abbrevs, 10), QString());

    db.Severities = {{1, QStringLiteral("Good"), 0, 1}, {2, QStringLiteral("Alert"), 0, 2}, {3, QStringLiteral("Danger"), 0, 3}};
    // The list is reused on purpose: building must replace the old entries, or the legend would
    // also show High, high and Low.
    ASSERT_TRUE(BuildSeverityAbbrevs(abbrevs, &db));
    QString legend = QStringLiteral("untouched");
    ASSERT_TRUE(BuildSeverityLegend(abbrevs, legend));
    EXPECT_EQ(legend, QStringLiteral("<p>( Good - G, Alert - A, Danger - D )</p>"));

    // The abbreviation is cut from the raw name and escaped afterwards. Escaping first would leave
    // a lone "&" as the first character.
    db.Severities = {{5, QStringLiteral("<Only>"), 0, 1}};
    ASSERT_TRUE(BuildSeverityAbbrevs(abbrevs, &db));
    ASSERT_TRUE(BuildSeverityLegend(abbrevs, legend));
    EXPECT_EQ(legend, QStringLiteral("<p>( &lt;Only&gt; - &lt; )</p>"));

    SeverityAbbrevs none;
    legend = QStringLiteral("untouched");
    // Without a database nothing is built, and an empty list yields no legend and leaves the
    // caller's text as it was.
    EXPECT_FALSE(BuildSeverityAbbrevs(none, nullptr));
    EXPECT_FALSE(BuildSeverityLegend(none, legend));
    EXPECT_EQ(legend, QStringLiteral("untouched"));
}

TEST(ReportMarkup, MagnitudeOfAReading)
{
    struct Case
    {
        double first;
        double second;
        double magnitude;
    };
    // Two components combine as the root of the sum of squares, which loses the sign. With a
    // second component of zero the first is returned as it is, so -2.5 stays negative.
    const Case cases[] = {
        {3.0, 4.0, 5.0},
        {-2.5, 0.0, -2.5},
        {-2.5, -0.0, -2.5}, // -0.0 equals 0.0: the first component alone
        {0.0, 2.0, 2.0},
    };
    for (const Case& c : cases) {
        StatValue v;
        v.Value = c.first;
        v.Value2 = c.second;
        EXPECT_DOUBLE_EQ(GetReadingMagnitude(v), c.magnitude) << c.first << " " << c.second;
    }
}

TEST_F(PinnedLocale, PercentChangeTexts)
{
    struct Case
    {
        double last;
        double previous;
        const char* text;
    };
    // Dividing by the smallest positive double overflows to infinity. Converting that to an int is
    // undefined in C++, so the bounds must apply before the conversion.
    const double tiny = std::numeric_limits<double>::denorm_min();
    // The sign follows the truncated number, not the raw change: 10.04 against 10 is +0.4 percent
    // and shows as "0%" without a plus.
    const Case cases[] = {
        {11.3, 10.0, "+13%"},
        {9.0, 10.0, "-10%"},
        {10.04, 10.0, "0%"},
        {7.5, 10.0, "-25%"},
        {21.5, 1.0, "+2,050%"},
        {12.5, 1.0, "+1,150%"},
        {9.93, 10.0, "0%"}, // -0.7, truncated toward zero
        // Beyond the 32-bit range the percentage stays at its bounds.
        {1.0, tiny, "+2,147,483,647%"},
        {-1.0, tiny, "-2,147,483,648%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatPercentChange(c.last, c.previous), QString::fromUtf8(c.text)) << c.last << "/" << c.previous;
}

TEST(ReportMarkup, SeverityColourIsWhiteUnlessTheDatabaseKnowsTheLevel)
{
    FakeDb db;
    // White stands for no known level, be it an unknown id, id 0 or a null database; HtmlColorCell
    // then writes a plain white cell.
    db.Severities = {{3, QStringLiteral("Alert"), 0x0099FF, 3}};
    EXPECT_EQ(GetReportSeverityColor(&db, 3), 0x0099FF);
    EXPECT_EQ(GetReportSeverityColor(&db, 4), 0xFFFFFF);
    EXPECT_EQ(GetReportSeverityColor(&db, 0), 0xFFFFFF);
    EXPECT_EQ(GetReportSeverityColor(nullptr, 3), 0xFFFFFF);
}

// The caches of one build answer what the plain lookups answer, kept apart by
// unit and by speed kind (a speed shows in its own unit), and by severity id.
TEST(ReportMarkup, BuildCachesKeepUnitsAndSeveritiesApart)
{
    FakeDb db;
    db.Severities = {{3, QStringLiteral("Alert"), 0x0099FF, 3}, {5, QStringLiteral("Night"), 0x800000, 5}};
    CDataCellWideband velocity(&db, nullptr);
    CDataCellEnvWideband envelope(&db, nullptr);
    CDataCellSpeed speed(&db, nullptr);
    ShownUnitCache units;
    // Velocity and envelope return after other units were asked for, so a cache that answered with
    // its first or latest entry would give a wrong text.
    const CDataCell* order[] = {&velocity, &envelope, &velocity, &speed, &envelope};
    QStringList texts;
    for (const CDataCell* cell : order)
        texts << units.Get(cell).text;
    EXPECT_EQ(texts, QStringList({"mm/s", "g", "mm/s", "RPM", "g"}));

    SeverityCellCache cells(&db);
    struct Case
    {
        int id;
        const char* start;
    };
    // Get returns the opening tag only, so the caller adds text and end tag. 0x800000 is a dark
    // blue and takes white letters, the orange takes black. Id 3 is asked again after two others
    // to check the stored answer.
    const Case cases[] = {
        {3, "<td bgcolor=\"#FF9900\" style=\"color:#000000;font-weight:bold\">"},
        {5, "<td bgcolor=\"#000080\" style=\"color:#FFFFFF;font-weight:bold\">"},
        {4, "<td bgcolor=\"#FFFFFF\">"},
        {3, "<td bgcolor=\"#FF9900\" style=\"color:#000000;font-weight:bold\">"},
        {0, "<td bgcolor=\"#FFFFFF\">"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cells.Get(c.id), QString::fromUtf8(c.start)) << c.id;
}

} // namespace
