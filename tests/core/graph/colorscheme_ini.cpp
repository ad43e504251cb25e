/*
 * Checks that a colour scheme survives the trip through an ini file and that its pens, brushes and
 * fonts follow its entries. The first fixture gives each test its own file in a temporary folder,
 * writes raw text into it, loads a scheme and compares entries or the text saved back. The second
 * redirects the data folders and works on the process-wide scheme, which the user settings save
 * along with themselves. That scheme and the folder overrides outlive a test, so the second
 * fixture has to put them back.
 */
#include "graph/ColorScheme.h"

#include "common/DataPaths.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "settings/UserGlobalSettings.h"
#include "support/IniAtPath.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFontInfo>
#include <QTemporaryDir>

#include <cstring>
#include <vector>

namespace {

using FileIni = IniAtPath;

// Stops at the first zero or after kFaceSize characters, so a name that fills the whole array
// without a terminator is not read past its end.
QString Face(const LOGFONT& f)
{
    QString out;
    for (int i = 0; i < LOGFONT::kFaceSize && f.lfFaceName[i]; ++i)
        out += QChar(f.lfFaceName[i]);
    return out;
}

// Compares the text that goes into the ini file, so two fonts are equal when they would be stored
// alike.
bool SameFont(const LOGFONT& a, const LOGFONT& b)
{
    return cIniRW::FormatLogFont(a) == cIniRW::FormatLogFont(b);
}

// Walks the whole enum, including entries that have no stored pen or font; the printed number is
// the entry's enum value.
void ExpectSameScheme(const CGraphColorScheme& a, const CGraphColorScheme& b)
{
    for (int i = 0; i < kSchemeEntryCount; ++i) {
        const auto e = static_cast<SchemeEntry>(i);
        EXPECT_EQ(a.Color(e), b.Color(e)) << i;
        EXPECT_EQ(a.PenStyle(e), b.PenStyle(e)) << i;
        EXPECT_TRUE(SameFont(a.LogFont(e), b.LogFont(e))) << i;
    }
}

class ColorSchemeIniTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // The default "<absent>" tells a missing key apart from one stored with an empty value.
    QString Raw(const char* section, const char* key) const
    {
        return platform::ReadProfileString(m_path, QString::fromLatin1(section), QString::fromLatin1(key),
                                           QStringLiteral("<absent>"), 1024);
    }
    // A failed ASSERT in here leaves only Put; the test is marked as failed but its body goes on.
    void Put(const char* section, const char* key, const char* text)
    {
        ASSERT_TRUE(platform::WriteProfileString(m_path, QString::fromLatin1(section), QString::fromLatin1(key),
                                                 QString::fromUtf8(text)));
    }

    // Keep these three in this order: members are initialised as declared, and each initialiser
    // reads the one before it.
    QTemporaryDir m_dir;
    QString m_path = m_dir.path() + QStringLiteral("/cfg.ini");
    FileIni m_ini{m_path};
};

TEST_F(ColorSchemeIniTest, EmptyFileGivesDefaultsAndSavesThem)
{
    CGraphColorScheme scheme;
    // A non-default colour first, so that the comparison fails if Load merely leaves entries alone
    // when the file has no value for them.
    scheme.SetColor(SchemeEntry::signal, 0x123456);
    scheme.Load(m_ini);
    const CGraphColorScheme defaults;
    ExpectSameScheme(scheme, defaults);

    EXPECT_EQ(scheme.Color(SchemeEntry::grph_bg), 0xFFFFFFu);
    // Colours are 0x00BBGGRR, the reverse of the RGB(r,g,b) text: 0x04B000 is red 0, green 176,
    // blue 4.
    EXPECT_EQ(scheme.Color(SchemeEntry::sensorZ), 0x04B000u);
    // Style 2 is the one saved as PS_DOT below.
    EXPECT_EQ(scheme.PenStyle(SchemeEntry::grid), 2);
    EXPECT_EQ(scheme.PenStyle(SchemeEntry::cursorSecond), 2);
    EXPECT_EQ(scheme.LogFont(SchemeEntry::controlsBold).lfWeight, 700);
    EXPECT_EQ(scheme.LogFont(SchemeEntry::treeDtCell).lfItalic, 1);
    EXPECT_EQ(scheme.LogFont(SchemeEntry::controlsItalic).lfItalic, 1);

    ASSERT_TRUE(scheme.Save(m_ini));
    EXPECT_EQ(Raw("Color_v2", "grph_bg"), QStringLiteral("RGB(255,255,255)"));
    EXPECT_EQ(Raw("Color_v2", "signal"), QStringLiteral("RGB(0,0,153)"));
    EXPECT_EQ(Raw("Pen_v2", "grid"), QStringLiteral("PS_DOT"));
    EXPECT_EQ(Raw("Pen_v2", "band"), QStringLiteral("PS_SOLID"));
    EXPECT_EQ(Raw("Font_v2", "axe"), QStringLiteral("-12, 0, 0, 0, 400, 0, 0, 0, 1, 0, 0, 0, 0, Arial"));
    EXPECT_EQ(Raw("Font_v2", "controlsBold"), QStringLiteral("-12, 0, 0, 0, 700, 0, 0, 0, 1, 0, 0, 0, 0, Arial"));
    // Only the entries that have them get a style or a font.
    EXPECT_EQ(Raw("Pen_v2", "grph_bg"), QStringLiteral("<absent>"));
    EXPECT_EQ(Raw("Font_v2", "grid"), QStringLiteral("<absent>"));
    EXPECT_EQ(Raw("Color_v2", "controls"), QStringLiteral("<absent>"));
    // The totals catch a key written for an entry that should have none, beyond the three probed
    // above.
    EXPECT_EQ(platform::ProfileSectionKeys(m_path, QStringLiteral("Color_v2")).size(), 20);
    EXPECT_EQ(platform::ProfileSectionKeys(m_path, QStringLiteral("Pen_v2")).size(), 10);
    EXPECT_EQ(platform::ProfileSectionKeys(m_path, QStringLiteral("Font_v2")).size(), 7);

    CGraphColorScheme back;
    back.SetColor(SchemeEntry::axe, 0x010101);
    back.Load(m_ini);
    ExpectSameScheme(back, defaults);
}

TEST_F(ColorSchemeIniTest, StoredValuesAndMalformedEntries)
{
    struct Case
    {
        const char* section;
        const char* key;
        const char* text;
        SchemeEntry entry;
        COLORREF colour; // expected colour, or the style for Pen_v2
    };
    // A missing blue part comes out as 255: "RGB( 10 , 20 )" gives 0xFF140A, that is red 10, green
    // 20, blue 255. Pen names that are unknown or empty give style 0 and not the entry's default,
    // which for grid and cursorSecond would be 2.
    const std::vector<Case> cases = {
        {"Color_v2", "signal", "RGB(1,2,3)", SchemeEntry::signal, 0x030201},
        {"Color_v2", "signalSecond", "RGB( 10 , 20 )", SchemeEntry::signalSecond, 0xFF140A},
        // The lower-case prefix stays, so the first part reads as 0.
        {"Color_v2", "cursor", "rgb(1, 2)", SchemeEntry::cursor, 0xFF0200},
        {"Color_v2", "zoomAxe", "", SchemeEntry::zoomAxe, 0xBF5732},
        {"Pen_v2", "signal", "PS_DASHDOT", SchemeEntry::signal, 3},
        {"Pen_v2", "grid", "PS_WIDE", SchemeEntry::grid, 0},
        {"Pen_v2", "cursorSecond", "UNDEF", SchemeEntry::cursorSecond, 0},
        {"Pen_v2", "cursorBar_border", "", SchemeEntry::cursorBar_border, 0},
    };
    for (const Case& c : cases)
        Put(c.section, c.key, c.text);
    // Weight 700 here and the odd numbers in the next line would show in the scheme if a
    // description with the wrong number of parts were taken even partly.
    Put("Font_v2", "axe", "-12, 0, 0, 0, 700, 0, 0, 0, 1, 0, 0, 0, Arial");
    Put("Font_v2", "treeDtCell", "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, Arial");
    // Thirteen numbers and a face name, with uneven blanks that must not end up in the name.
    Put("Font_v2", "label", "-16,3,900,900,700,1,1,1,238,3,2,5,34,  Liberation Serif ");

    CGraphColorScheme scheme;
    scheme.Load(m_ini);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key + " = " + c.text);
        if (std::strcmp(c.section, "Pen_v2") == 0)
            EXPECT_EQ(scheme.PenStyle(c.entry), static_cast<int>(c.colour));
        else
            EXPECT_EQ(scheme.Color(c.entry), c.colour);
    }

    // Thirteen or fifteen parts keep the default description.
    EXPECT_TRUE(SameFont(scheme.LogFont(SchemeEntry::axe), CGraphColorScheme::DefaultLogFont()));
    // The default is per entry: treeDtCell falls back to an italic font, so the plain default
    // would not match.
    LOGFONT italic = CGraphColorScheme::DefaultLogFont();
    italic.lfItalic = 1;
    EXPECT_TRUE(SameFont(scheme.LogFont(SchemeEntry::treeDtCell), italic));

    // All fourteen fields of a stored font are kept and written back as read.
    const LOGFONT& label = scheme.LogFont(SchemeEntry::label);
    EXPECT_EQ(label.lfHeight, -16);
    EXPECT_EQ(label.lfWidth, 3);
    EXPECT_EQ(label.lfEscapement, 900);
    EXPECT_EQ(label.lfCharSet, 238);
    EXPECT_EQ(label.lfQuality, 5);
    EXPECT_EQ(label.lfPitchAndFamily, 34);
    EXPECT_EQ(Face(label), QStringLiteral("Liberation Serif"));
    ASSERT_TRUE(scheme.Save(m_ini));
    // Saving writes one blank after each comma, whatever spacing was read.
    EXPECT_EQ(Raw("Font_v2", "label"), QStringLiteral("-16, 3, 900, 900, 700, 1, 1, 1, 238, 3, 2, 5, 34, Liberation Serif"));
    // Load followed by Save replaces malformed text with what it was read as: "PS_WIDE" becomes
    // PS_SOLID and "rgb(1, 2)" becomes RGB(0,2,255).
    EXPECT_EQ(Raw("Pen_v2", "grid"), QStringLiteral("PS_SOLID"));
    EXPECT_EQ(Raw("Color_v2", "cursor"), QStringLiteral("RGB(0,2,255)"));
}

TEST_F(ColorSchemeIniTest, DrawingObjectsFollowTheEntries)
{
    Put("Color_v2", "grid", "RGB(1,2,3)");
    CGraphColorScheme scheme;
    scheme.Load(m_ini);

    // Only the colour is stored, so the dotted style has to come from the default.
    const QPen& grid = scheme.Pen(SchemeEntry::grid);
    EXPECT_EQ(grid.style(), Qt::DotLine);
    EXPECT_EQ(grid.color(), QColor(1, 2, 3));
    EXPECT_EQ(grid.width(), 1);
    EXPECT_EQ(scheme.Brush(SchemeEntry::grph_bg).color(), QColor(255, 255, 255));
    EXPECT_EQ(scheme.Brush(SchemeEntry::cursorBar_bg).color(), QColor(0xF0, 0xF0, 0xF0));

    // 0x0000FF is red. The band has two pens, and both must take the new colour.
    scheme.SetBandColor(0x0000FF);
    EXPECT_EQ(scheme.Pen(SchemeEntry::band).color(), QColor(255, 0, 0));
    EXPECT_EQ(scheme.BandPenWide().color(), QColor(255, 0, 0));
    EXPECT_EQ(scheme.BandPenWide().width(), 2);

    // A negative lfHeight is a character height in pixels, hence the pixel size of 20 below.
    LOGFONT big = CGraphColorScheme::DefaultLogFont();
    big.lfHeight = -20;
    big.lfWeight = 700;
    scheme.SetAxeColorAndFont(0x00FF00, big);
    EXPECT_EQ(scheme.Pen(SchemeEntry::axe).color(), QColor(0, 255, 0));
    EXPECT_EQ(scheme.Font(SchemeEntry::axe).pixelSize(), 20);
    EXPECT_EQ(scheme.Font(SchemeEntry::axe).weight(), QFont::Bold);

    // "Arial" resolves through the font system to an installed face.
    const QFont& controls = scheme.Font(SchemeEntry::controls);
    EXPECT_EQ(controls.pixelSize(), 12);
    const QString family = QFontInfo(controls).family();
    EXPECT_TRUE(family == QStringLiteral("Arial") || family == QStringLiteral("Liberation Sans"))
        << family.toStdString();
    EXPECT_TRUE(scheme.Font(SchemeEntry::treeDtCell).italic());
    EXPECT_EQ(scheme.ArialFont().pixelSize(), 12);
}

// Fixes the size, a few positions and the name length of the table; index 8 is blue because blue
// is the high byte of a colour.
TEST(NamedColors, ComboBoxTable)
{
    const std::vector<NamedColor>& colours = GetNamedColors();
    ASSERT_EQ(colours.size(), 26u);
    EXPECT_EQ(QString::fromUtf16(colours.front().name), QStringLiteral("Black"));
    EXPECT_EQ(colours[8].colour, 0xFF0000u);
    EXPECT_EQ(QString::fromUtf16(colours[8].name), QStringLiteral("Blue"));
    EXPECT_EQ(QString::fromUtf16(colours.back().name), QStringLiteral("Lime"));
    for (const NamedColor& c : colours)
        EXPECT_LE(QString::fromUtf16(c.name).size(), 16);
}

// The process-wide scheme: loaded from cfg.ini, saved with the user settings,
// and replaced as a whole so that a pass keeps the scheme it started with.
class GlobalSchemeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        const QString prog = m_tmp.path() + QStringLiteral("/prog");
        const QString common = m_tmp.path() + QStringLiteral("/common");
        ASSERT_TRUE(QDir().mkpath(prog));
        ASSERT_TRUE(QDir().mkpath(common + QStringLiteral("/PVX")));
        platform::SetProgramFolderOverride(prog);
        platform::SetCommonAppDataOverride(common);
        ResetDataFolderForTests();
        // Asked for last, so that the path is worked out from the overrides and lies in the
        // temporary folder.
        m_cfg = GetCfgIniPath();
    }
    // Loading from a file that does not exist brings the process-wide scheme back to its defaults;
    // with the writer removed, a later save of the settings no longer writes colours from here.
    void TearDown() override
    {
        GetUserSettings().SetGraphColorsWriter(nullptr);
        LoadGraphColors(FileIni(m_tmp.path() + QStringLiteral("/none.ini")));
        platform::SetProgramFolderOverride(QString());
        platform::SetCommonAppDataOverride(QString());
        ResetDataFolderForTests();
    }

    QTemporaryDir m_tmp;
    QString m_cfg;
};

TEST_F(GlobalSchemeTest, LoadChangeAndSaveWithSettings)
{
    ASSERT_TRUE(platform::WriteProfileString(m_cfg, QStringLiteral("Color_v2"), QStringLiteral("signal"),
                                             QStringLiteral("RGB(1,2,3)")));
    InitCommonGdiObjects();
    EXPECT_EQ(GetCommonGdiObjects().brLightYellow.color(), QColor(0xFF, 0xFA, 0xCD));
    EXPECT_EQ(GetCommonGdiObjects().penGreyDot.style(), Qt::DotLine);

    LoadGraphColors();
    // Holding the pointer keeps this scheme alive after the setters below have put another in its
    // place.
    const std::shared_ptr<const CGraphColorScheme> before = GetGraphColorScheme();
    EXPECT_EQ(before->Color(SchemeEntry::signal), 0x030201u);

    SetBandColor(0x112233);
    SetGraphColor(SchemeEntry::grph_bg, 0x000001);
    // The held scheme still shows the old band colour, while a newly fetched one shows both
    // changes.
    EXPECT_EQ(before->Color(SchemeEntry::band), 0x00CC66u);
    EXPECT_EQ(GetGraphColorScheme()->Color(SchemeEntry::band), 0x112233u);
    EXPECT_EQ(GetGraphColorScheme()->Brush(SchemeEntry::grph_bg).color(), QColor(1, 0, 0));

    // The scheme is never saved directly here; its colours must reach the file through the
    // settings.
    ASSERT_TRUE(GetUserSettings().Save());
    auto raw = [this](const char* key) {
        return platform::ReadProfileString(m_cfg, QStringLiteral("Color_v2"), QString::fromLatin1(key), QString(),
                                           1024);
    };
    // 0x112233 is red 0x33, green 0x22 and blue 0x11, so the text lists 51, 34, 17.
    EXPECT_EQ(raw("band"), QStringLiteral("RGB(51,34,17)"));
    EXPECT_EQ(raw("grph_bg"), QStringLiteral("RGB(1,0,0)"));
    EXPECT_EQ(raw("signal"), QStringLiteral("RGB(1,2,3)"));
}

} // namespace
