#pragma once

#include "settings/IniRW.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPen>
#include <QString>

#include <array>
#include <memory>
#include <vector>

// The graph colour scheme (colours, pen styles and fonts of graphs, cursors,
// labels, the cursor bar, the plant tree and owner-drawn controls), stored in
// cfg.ini in the sections "Color_v2", "Pen_v2" and "Font_v2", and the fixed
// drawing objects of the user interface.
//
// Colours are COLORREF (0x00BBGGRR), pen styles the GDI numbers 0-6, fonts the
// stored LOGFONT descriptions; the drawing objects are Qt values made from them.
//
// Threads: the process-wide scheme is an immutable snapshot. Drawing code (the
// user-interface thread and the graph workers) takes GetGraphColorScheme() once
// per pass and keeps it; changes build a complete new scheme and swap it in, so
// a pass that is drawing never sees an object replaced under it.

// Entries in the order in which they are loaded and saved; named by their keys.
enum class SchemeEntry : int
{
    grph_bg,
    axe,
    grid,
    signal,
    signalSecond,
    cursor,
    cursorSecond,
    band,
    zoomAxe,
    label,
    labelFont,
    cursorBar_text,
    cursorBar_bg,
    cursorBar_border,
    controls,
    controlsBold,
    controlsItalic,
    graphHighlight,
    treeBranch,
    treeDtCell,
    sensorX,
    sensorY,
    sensorZ,
};
constexpr int kSchemeEntryCount = 23;

// The scheme's colours, styles, font descriptions and the objects made from them.
// A new object holds the built-in defaults.
class CGraphColorScheme
{
public:
    CGraphColorScheme();

    // Reads every entry (colour, style, font) from the three sections; an absent
    // or malformed value keeps the built-in default as the ini routines define.
    // Then makes every entry's objects anew.
    void Load(const cIniRW& ini);
    // Writes every entry in the same order; true when every write succeeded.
    bool Save(const cIniRW& ini) const;

    // Stores the colour and re-makes the entry's pen, brush or font with its
    // current style and font description.
    void SetColor(SchemeEntry entry, COLORREF colour);
    // Stores the font description and re-makes the entry's font.
    void SetFont(SchemeEntry entry, const LOGFONT& font);
    // The band colour with both band pens (1 and 2 pixels) in the band style.
    void SetBandColor(COLORREF colour);
    // The axis colour and pen (in the axis style) and the axis font.
    void SetAxeColorAndFont(COLORREF colour, const LOGFONT& font);

    // Entries that have no such value give 0, an empty description or a
    // default-constructed object.
    COLORREF Color(SchemeEntry entry) const;
    int PenStyle(SchemeEntry entry) const;
    const LOGFONT& LogFont(SchemeEntry entry) const;
    // 1 pixel wide; the band also has BandPenWide().
    const QPen& Pen(SchemeEntry entry) const;
    const QPen& BandPenWide() const { return m_bandPenWide; }
    const QBrush& Brush(SchemeEntry entry) const;
    const QFont& Font(SchemeEntry entry) const;
    // Arial 12 pixels, regular, not stored (windows of other subsystems use it).
    const QFont& ArialFont() const { return m_arial; }

    // Height -12, weight 400, character set 1 (default), face "Arial", the rest 0.
    static LOGFONT DefaultLogFont();
    // The Qt font of a description: pixel size from the height, weight, italic,
    // underline, strike-out and face; the face is resolved by the font system
    // ("Arial" finds its metric-compatible substitute).
    static QFont FontFromLogFont(const LOGFONT& font);

private:
    void MakeObjects(int index);

    std::array<COLORREF, kSchemeEntryCount> m_colors{};
    std::array<int, kSchemeEntryCount> m_styles{};
    std::array<LOGFONT, kSchemeEntryCount> m_logFonts{};
    std::array<QPen, kSchemeEntryCount> m_pens;
    std::array<QBrush, kSchemeEntryCount> m_brushes;
    std::array<QFont, kSchemeEntryCount> m_fonts;
    QPen m_bandPenWide;
    QFont m_arial;
};

// The fixed drawing objects of the user interface, made once at start-up and
// never stored. Selected rows of owner-drawn lists: white text on highlight
// (focused) or on inactiveSelection; alternate rows on lightYellow.
struct CCommonGdiObjects
{
    COLORREF white = 0xFFFFFF;
    COLORREF black = 0x000000;
    COLORREF grey = 0x808080;
    COLORREF lightGrey = 0xF5F5F5;
    COLORREF midGrey = 0xA0A0A0;
    COLORREF darkGrey = 0x505050;
    COLORREF green = 0x00FF00;
    COLORREF yellow = 0x00FFFF;
    COLORREF lightYellow = 0xCDFAFF;
    COLORREF red = 0x0000FF;
    COLORREF blue = 0xFF0000;
    // System colours, read once when the objects are made.
    COLORREF windowText = 0x000000;
    COLORREF grayText = 0x6D6D6D;
    COLORREF highlightText = 0xFFFFFF;
    COLORREF window = 0xFFFFFF;
    COLORREF highlight = 0xD77800;
    COLORREF inactiveSelection = 0xA0A0A0;

    QPen penBlack, penWhite, penRed, penCyan, penGrey, penCyanDash, penGreyDot, penMidGrey, penLightGrey;
    QBrush brBlack, brWhite, brGreen, brBlue, brGrey, brMidGrey, brLightYellow, brDarkGrey, brRed, brYellow,
        brWhite2, brWindow, brHighlight, brInactiveSelection;
    // Two copies of the platform's regular user-interface font.
    QFont fontNormal, fontNormal2;
    // The active window border colour.
    QBrush brActiveBorder;
};

// One entry of the colour combo box: a colour and its name (at most 16 characters).
struct NamedColor
{
    COLORREF colour;
    const char16_t* name;
};

// In the order the colour combo box lists them.
const std::vector<NamedColor>& GetNamedColors();

// Fills the fixed objects, reading the system colours and font now (the
// platform palette when a QGuiApplication runs, else the Windows defaults).
// Start-up, user-interface thread, before any window.
void InitCommonGdiObjects();
const CCommonGdiObjects& GetCommonGdiObjects();

// The current scheme (the defaults before LoadGraphColors); any thread.
std::shared_ptr<const CGraphColorScheme> GetGraphColorScheme();

// Loads the scheme from cfg.ini and has the user settings save it with
// themselves (cUserGlobalSettings::Save). User-interface thread.
void LoadGraphColors();
void LoadGraphColors(const cIniRW& ini);
// Writes the scheme into cfg.ini, or through the given access.
bool SaveGraphColors();
bool SaveGraphColors(const cIniRW& ini);
// The settings dialog's changes, each swapping in a new scheme.
void SetBandColor(COLORREF colour);
void SetAxeColorAndFont(COLORREF colour, const LOGFONT& font);
void SetGraphColor(SchemeEntry entry, COLORREF colour);
void SetGraphFont(SchemeEntry entry, const LOGFONT& font);
