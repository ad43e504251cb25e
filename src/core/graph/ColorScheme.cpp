/*
 * Keeps the colours, pens, brushes and fonts that the graphs draw with, and stores them in the
 * settings file. One table states what every entry has, and the defaults, loading, saving, setters
 * and drawing objects all follow it. The current scheme is published as a shared pointer to a
 * const object: a change copies it, edits the copy and swaps it in under a mutex, so a reader
 * keeps a consistent scheme for as long as it holds its pointer. A separate global set of common
 * pens and brushes is filled by InitCommonGdiObjects, which has to run before readers rely on it.
 */
#include "graph/ColorScheme.h"

#include "graph/DrawPrimitives.h"
#include "settings/UserGlobalSettings.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

enum FontKind { NoFont, RegularFont, BoldFont, ItalicFont };
// Must differ from 0, which is a real pen style in the table.
constexpr int kNoPen = -1;
constexpr bool kColour = true;
constexpr bool kNoColour = false;

// A row's position must match its SchemeEntry value, because the enum is used directly as the
// index. The flags decide which settings are read and written and which objects MakeObjects
// builds.
struct EntryDef
{
    // The same key is used in the colour, pen and font sections; renaming it would orphan the
    // values users have saved.
    const char* key;
    bool hasColour;
    // Blue is the high byte and red the low one, as in a Windows COLORREF, so 0xFF0000 is blue.
    COLORREF colour;
    int style; // kNoPen: the entry has no pen and no Pen_v2 key
    FontKind font;
    bool brush;
};

// Indexed by SchemeEntry.
constexpr EntryDef kEntries[kSchemeEntryCount] = {
    {"grph_bg", kColour, 0xFFFFFF, kNoPen, NoFont, true},
    {"axe", kColour, 0x000000, 0, RegularFont, false},
    {"grid", kColour, 0xDCDCDC, 2, NoFont, false},
    {"signal", kColour, 0x990000, 0, NoFont, false},
    {"signalSecond", kColour, 0x995555, 0, NoFont, false},
    {"cursor", kColour, 0x00CA0B, 0, NoFont, false},
    {"cursorSecond", kColour, 0x00FB0D, 2, NoFont, false},
    {"band", kColour, 0x00CC66, 0, NoFont, false},
    {"zoomAxe", kColour, 0xBF5732, 0, NoFont, false},
    {"label", kColour, 0x000000, 0, RegularFont, false},
    {"labelFont", kColour, 0x000000, kNoPen, NoFont, false},
    {"cursorBar_text", kColour, 0x000000, kNoPen, NoFont, false},
    {"cursorBar_bg", kColour, 0xF0F0F0, kNoPen, NoFont, true},
    {"cursorBar_border", kColour, 0xA0A0A0, 0, NoFont, false},
    {"controls", kNoColour, 0, kNoPen, RegularFont, false},
    {"controlsBold", kNoColour, 0, kNoPen, BoldFont, false},
    {"controlsItalic", kNoColour, 0, kNoPen, ItalicFont, false},
    {"graphHighlight", kColour, 0xFF0000, kNoPen, NoFont, false},
    {"treeBranch", kColour, 0x000000, kNoPen, RegularFont, false},
    {"treeDtCell", kColour, 0x000000, kNoPen, ItalicFont, false},
    {"sensorX", kColour, 0xFF9647, kNoPen, NoFont, false},
    {"sensorY", kColour, 0x0029FF, kNoPen, NoFont, false},
    {"sensorZ", kColour, 0x04B000, kNoPen, NoFont, false},
};

const QString kColorSection = QStringLiteral("Color_v2");
const QString kPenSection = QStringLiteral("Pen_v2");
const QString kFontSection = QStringLiteral("Font_v2");

LOGFONT DefaultFontOf(FontKind kind)
{
    LOGFONT f = CGraphColorScheme::DefaultLogFont();
    if (kind == BoldFont)
        f.lfWeight = 700;
    else if (kind == ItalicFont)
        f.lfItalic = 1;
    return f;
}

// Turns an out-of-range entry into -1, which the getters answer with a neutral value and the
// setters with no change.
int IndexOf(SchemeEntry entry)
{
    const int i = static_cast<int>(entry);
    return i >= 0 && i < kSchemeEntryCount ? i : -1;
}

void SetFace(LOGFONT& f, const char16_t* face)
{
    std::memset(f.lfFaceName, 0, sizeof f.lfFaceName);
    // Stops one short of the array's size, so the zero fill above leaves a terminator even after a
    // long name is cut.
    for (int i = 0; face[i] && i < LOGFONT::kFaceSize - 1; ++i)
        f.lfFaceName[i] = face[i];
}

COLORREF RefOf(const QColor& c)
{
    return ColorToRef(c);
}

// Guards the g_scheme pointer. The scheme behind it needs no lock because it is not modified once
// published. g_common is not covered.
std::mutex g_schemeLock;
std::shared_ptr<const CGraphColorScheme> g_scheme;
CCommonGdiObjects g_common;

// Builds the replacement from the current scheme and swaps it in.
template <class Change>
void ReplaceScheme(Change change)
{
    // Held across copy, edit and swap; otherwise two edits at once could start from the same
    // scheme and one would be lost. The mutex is not recursive, so the change must not call
    // GetGraphColorScheme.
    std::lock_guard<std::mutex> lock(g_schemeLock);
    auto next = g_scheme ? std::make_shared<CGraphColorScheme>(*g_scheme) : std::make_shared<CGraphColorScheme>();
    change(*next);
    g_scheme = std::move(next);
}

} // namespace

LOGFONT CGraphColorScheme::DefaultLogFont()
{
    LOGFONT f;
    f.lfHeight = -12;
    f.lfWeight = 400;
    f.lfCharSet = 1;
    SetFace(f, u"Arial");
    return f;
}

QFont CGraphColorScheme::FontFromLogFont(const LOGFONT& lf)
{
    QFont font;
    QString face;
    // The size test ends the loop even if the name fills the array without a terminator. An empty
    // name leaves Qt's default family.
    for (int i = 0; i < LOGFONT::kFaceSize && lf.lfFaceName[i]; ++i)
        face += QChar(lf.lfFaceName[i]);
    if (!face.isEmpty())
        font.setFamily(face);
    // A negative height is the character height, a positive one the cell height;
    // 0 asks for the default size, 12 pixels as in the scheme's defaults.
    const int height = lf.lfHeight == 0 ? 12 : std::min(std::abs(lf.lfHeight), 4096);
    // Both signs end up as a pixel size: -12 and 12 give 12, and 9000 is capped at 4096.
    font.setPixelSize(std::max(height, 1));
    // A weight of 0 or less means no preference and becomes Normal; larger values are capped at
    // 1000, so 1200 becomes 1000.
    font.setWeight(lf.lfWeight <= 0 ? QFont::Normal : static_cast<QFont::Weight>(std::min(lf.lfWeight, 1000)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    return font;
}

CGraphColorScheme::CGraphColorScheme()
{
    for (int i = 0; i < kSchemeEntryCount; ++i) {
        m_colors[i] = kEntries[i].colour;
        // The kNoPen marker stays in the table and is not copied into m_styles, so PenStyle
        // returns 0 for an entry without a pen.
        m_styles[i] = kEntries[i].style == kNoPen ? 0 : kEntries[i].style;
        m_logFonts[i] = kEntries[i].font == NoFont ? LOGFONT() : DefaultFontOf(kEntries[i].font);
        MakeObjects(i);
    }
    // Set here and not touched by Load or the setters, so this font stays the same whatever fonts
    // the user picks.
    LOGFONT arial;
    arial.lfHeight = -12;
    arial.lfWeight = 400;
    arial.lfCharSet = 1;
    SetFace(arial, u"Arial");
    m_arial = FontFromLogFont(arial);
}

// Rebuilds the drawing objects of entry i from its raw values. It must follow every change to
// m_colors, m_styles or m_logFonts, or Pen, Brush and Font would go on returning the old look.
// Objects the table does not grant stay default-constructed.
void CGraphColorScheme::MakeObjects(int i)
{
    const EntryDef& def = kEntries[i];
    if (def.style != kNoPen)
        m_pens[i] = MakeStylePen(m_styles[i], 1, m_colors[i]);
    // The band has a second pen, 2 wide, that must follow the same colour and style as its normal
    // one.
    if (i == static_cast<int>(SchemeEntry::band))
        m_bandPenWide = MakeStylePen(m_styles[i], 2, m_colors[i]);
    if (def.brush)
        m_brushes[i] = QBrush(ColorFromRef(m_colors[i]));
    if (def.font != NoFont)
        m_fonts[i] = FontFromLogFont(m_logFonts[i]);
}

void CGraphColorScheme::Load(const cIniRW& ini)
{
    for (int i = 0; i < kSchemeEntryCount; ++i) {
        const EntryDef& def = kEntries[i];
        const QString key = QString::fromLatin1(def.key);
        if (def.hasColour)
            ini.ReadColor(kColorSection, key, m_colors[i], def.colour);
        if (def.style != kNoPen)
            ini.ReadPenStyle(kPenSection, key, m_styles[i], def.style);
        if (def.font != NoFont) {
            // A malformed description leaves the field as it is: start from the default.
            LOGFONT font = DefaultFontOf(def.font);
            ini.ReadLogFont(kFontSection, key, font, font);
            m_logFonts[i] = font;
        }
        // Runs once all three values are read, so the objects match the loaded state.
        MakeObjects(i);
    }
}

bool CGraphColorScheme::Save(const cIniRW& ini) const
{
    bool ok = true;
    for (int i = 0; i < kSchemeEntryCount; ++i) {
        const EntryDef& def = kEntries[i];
        const QString key = QString::fromLatin1(def.key);
        if (def.hasColour)
            ok = ini.WriteColor(kColorSection, key, m_colors[i]) && ok;
        if (def.style != kNoPen)
            ok = ini.WritePenStyle(kPenSection, key, m_styles[i]) && ok;
        if (def.font != NoFont)
            ok = ini.WriteLogFont(kFontSection, key, m_logFonts[i]) && ok;
    }
    return ok;
}

void CGraphColorScheme::SetColor(SchemeEntry entry, COLORREF colour)
{
    const int i = IndexOf(entry);
    // An entry without a colour of its own is refused, since Save would not store the change.
    if (i < 0 || !kEntries[i].hasColour)
        return;
    m_colors[i] = colour;
    MakeObjects(i);
}

void CGraphColorScheme::SetFont(SchemeEntry entry, const LOGFONT& font)
{
    const int i = IndexOf(entry);
    if (i < 0 || kEntries[i].font == NoFont)
        return;
    m_logFonts[i] = font;
    MakeObjects(i);
}

void CGraphColorScheme::SetBandColor(COLORREF colour)
{
    SetColor(SchemeEntry::band, colour);
}

void CGraphColorScheme::SetAxeColorAndFont(COLORREF colour, const LOGFONT& font)
{
    // No table test is needed, as the axe row has both a colour and a font. The axis pen takes the
    // new colour too.
    const int i = static_cast<int>(SchemeEntry::axe);
    m_colors[i] = colour;
    m_logFonts[i] = font;
    MakeObjects(i);
}

COLORREF CGraphColorScheme::Color(SchemeEntry entry) const
{
    const int i = IndexOf(entry);
    return i < 0 ? 0 : m_colors[i];
}

int CGraphColorScheme::PenStyle(SchemeEntry entry) const
{
    const int i = IndexOf(entry);
    return i < 0 ? 0 : m_styles[i];
}

const LOGFONT& CGraphColorScheme::LogFont(SchemeEntry entry) const
{
    // Static, so the returned reference stays valid after the call. The getters below do the same
    // for their fallbacks.
    static const LOGFONT empty;
    const int i = IndexOf(entry);
    return i < 0 ? empty : m_logFonts[i];
}

const QPen& CGraphColorScheme::Pen(SchemeEntry entry) const
{
    static const QPen none;
    const int i = IndexOf(entry);
    return i < 0 ? none : m_pens[i];
}

const QBrush& CGraphColorScheme::Brush(SchemeEntry entry) const
{
    static const QBrush none;
    const int i = IndexOf(entry);
    // An entry whose row grants no brush returns a default QBrush, which fills nothing.
    return i < 0 ? none : m_brushes[i];
}

// The reference points into this scheme, so the caller must hold the shared pointer from
// GetGraphColorScheme for as long as it uses the font; the same goes for Pen and Brush.
const QFont& CGraphColorScheme::Font(SchemeEntry entry) const
{
    static const QFont none;
    const int i = IndexOf(entry);
    return i < 0 ? none : m_fonts[i];
}

const std::vector<NamedColor>& GetNamedColors()
{
    // Same byte order as the table above: 0x00A5FF is red FF, green A5, blue 00, hence orange. The
    // list is built on first use and lives until the program ends.
    static const std::vector<NamedColor> colours = {
        {0x000000, u"Black"},      {0x4B1B0F, u"Dark Blue"}, {0x808080, u"Grey"},     {0xC0C0C0, u"Silver"},
        {0xFFFFFF, u"White"},      {0xD8CAB8, u"Light Blue"}, {0xFFFF00, u"Aqua"},    {0xD25051, u"Faint Blue"},
        {0xFF0000, u"Blue"},       {0x800000, u"Navy"},      {0x800080, u"Purple"},   {0x7010CD, u"Deep Pink"},
        {0xFF00FF, u"Fushcia"},    {0xCBC0FF, u"Pink"},      {0x4040FF, u"Coral"},    {0x0000FF, u"Red"},
        {0x0000D2, u"Dark Red"},   {0x000080, u"Maroon"},    {0x422447, u"Mahagon"},  {0x808000, u"Teal"},
        {0x008000, u"Green"},      {0x008080, u"Olive"},     {0x2D52A0, u"Sienna"},   {0x00A5FF, u"Orange"},
        {0x00FFFF, u"Yellow"},     {0x00FF00, u"Lime"},
    };
    return colours;
}

void InitCommonGdiObjects()
{
    CCommonGdiObjects& o = g_common;
    // Starting from a fresh object lets the function be called again without old values staying
    // behind. Since the global is assigned in place, references handed out earlier remain valid
    // and see the new values.
    o = CCommonGdiObjects();
    QFont uiFont;
    // The palette and the system font need a GUI application. Without one the struct's own default
    // colours and a default QFont are used.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const QPalette palette = QGuiApplication::palette();
        o.windowText = RefOf(palette.color(QPalette::Active, QPalette::WindowText));
        o.grayText = RefOf(palette.color(QPalette::Disabled, QPalette::WindowText));
        o.highlightText = RefOf(palette.color(QPalette::Active, QPalette::HighlightedText));
        // Takes the palette's Base role, the background of text fields and lists, not its Window
        // role.
        o.window = RefOf(palette.color(QPalette::Active, QPalette::Base));
        o.highlight = RefOf(palette.color(QPalette::Active, QPalette::Highlight));
        uiFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    }

    auto pen = [](COLORREF c, int style = 0) { return MakeStylePen(style, 1, c); };
    o.penBlack = pen(o.black);
    o.penWhite = pen(o.white);
    o.penRed = pen(o.red);
    o.penCyan = pen(0xFFFF00);
    o.penGrey = pen(0x808080);
    o.penCyanDash = pen(0xFFFF00, 1);
    o.penGreyDot = pen(0x808080, 2);
    o.penMidGrey = pen(0xA0A0A0);
    o.penLightGrey = pen(0xF5F5F5);

    // The brushes are made after the palette block because brWindow and brHighlight use the
    // colours read there.
    auto brush = [](COLORREF c) { return QBrush(ColorFromRef(c)); };
    o.brBlack = brush(o.black);
    o.brWhite = brush(o.white);
    o.brGreen = brush(o.green);
    o.brBlue = brush(o.blue);
    o.brGrey = brush(o.grey);
    o.brMidGrey = brush(o.midGrey);
    o.brLightYellow = brush(o.lightYellow);
    o.brDarkGrey = brush(o.darkGrey);
    o.brRed = brush(o.red);
    o.brYellow = brush(o.yellow);
    o.brWhite2 = brush(o.white);
    o.brWindow = brush(o.window);
    o.brHighlight = brush(o.highlight);
    o.brInactiveSelection = brush(o.inactiveSelection);
    o.fontNormal = uiFont;
    o.fontNormal2 = uiFont;
    // No window border colour on this platform: the Windows default.
    o.brActiveBorder = brush(0xB4B4B4);
}

const CCommonGdiObjects& GetCommonGdiObjects()
{
    return g_common;
}

std::shared_ptr<const CGraphColorScheme> GetGraphColorScheme()
{
    // The first caller creates the default scheme under the lock, so threads arriving together get
    // the same one. Callers should fetch the pointer once per drawing: a second call may return a
    // newer scheme.
    std::lock_guard<std::mutex> lock(g_schemeLock);
    if (!g_scheme)
        g_scheme = std::make_shared<const CGraphColorScheme>();
    return g_scheme;
}

void LoadGraphColors(const cIniRW& ini)
{
    // The settings are read before the lock is taken, so readers wait for the swap alone. The new
    // scheme starts from the defaults, which drops changes made in memory but not saved.
    auto next = std::make_shared<CGraphColorScheme>();
    next->Load(ini);
    std::lock_guard<std::mutex> lock(g_schemeLock);
    g_scheme = std::move(next);
}

void LoadGraphColors()
{
    cUserGlobalSettings& settings = GetUserSettings();
    settings.ReadFromOneParse([](const cIniRW& ini) { LoadGraphColors(ini); });
    // The writer saves whichever scheme is current when it is called, not the one loaded here.
    settings.SetGraphColorsWriter([](const cIniRW& ini) { return SaveGraphColors(ini); });
}

bool SaveGraphColors(const cIniRW& ini)
{
    // Works on the pointer it fetched, so the lock is not held while writing and a swap meanwhile
    // does not mix two schemes in the file.
    return GetGraphColorScheme()->Save(ini);
}

bool SaveGraphColors()
{
    return SaveGraphColors(cIniRW());
}

void SetBandColor(COLORREF colour)
{
    // Like the three functions below, this changes the scheme in memory and writes nothing to the
    // settings. Canvases that already hold a scheme pointer keep the old colours until they fetch
    // it again.
    ReplaceScheme([&](CGraphColorScheme& s) { s.SetBandColor(colour); });
}

void SetAxeColorAndFont(COLORREF colour, const LOGFONT& font)
{
    ReplaceScheme([&](CGraphColorScheme& s) { s.SetAxeColorAndFont(colour, font); });
}

void SetGraphColor(SchemeEntry entry, COLORREF colour)
{
    // An entry that SetColor refuses still leads to a swap, but to an identical copy.
    ReplaceScheme([&](CGraphColorScheme& s) { s.SetColor(entry, colour); });
}

void SetGraphFont(SchemeEntry entry, const LOGFONT& font)
{
    ReplaceScheme([&](CGraphColorScheme& s) { s.SetFont(entry, font); });
}
