/*
 * Edits a piece of rich text held as an RTF string and offers a dialog for choosing font and
 * colour. The editor reads the caller's string into a text document, and OK writes the document
 * back. Toolbar commands go through OnCommand: the four attributes are toggled on a copy of the
 * editor's cursor, while the font command opens CFontColorDialog and merges the choice. Both ways
 * change the text through partial character formats, in which a property that is not set leaves
 * the text's own value alone.
 */
#include "pages/EditMyRichEdit.h"

#include "graph/ColorScheme.h"
#include "platform/RichText.h"
#include "settings/StrCommon.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFormLayout>
#include <QPainter>
#include <QPixmap>
#include <QIcon>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

// OK and Cancel in the program's texts, closing dialog as accepted or rejected.
QDialogButtonBox* OkCancelButtons(QDialog* dialog)
{
    auto* box = new QDialogButtonBox(dialog);
    box->addButton(g_strCommon.OK, QDialogButtonBox::AcceptRole);
    box->addButton(g_strCommon.Cancel, QDialogButtonBox::RejectRole);
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

bool Has(const QTextCharFormat& format, RichAttribute attribute)
{
    switch (attribute) {
    // A weight below Bold, such as DemiBold, counts as off; a heavier one, such as Black, counts
    // as on.
    case RichAttribute::Bold: return format.fontWeight() >= QFont::Bold;
    case RichAttribute::Italic: return format.fontItalic();
    case RichAttribute::Underline: return format.fontUnderline();
    case RichAttribute::StrikeOut: return format.fontStrikeOut();
    }
    return false;
}

// Writes just the one property, also when switching it off, so that a merge changes this attribute
// and no other.
void Set(QTextCharFormat& format, RichAttribute attribute, bool on)
{
    switch (attribute) {
    case RichAttribute::Bold: format.setFontWeight(on ? QFont::Bold : QFont::Normal); break;
    case RichAttribute::Italic: format.setFontItalic(on); break;
    case RichAttribute::Underline: format.setFontUnderline(on); break;
    case RichAttribute::StrikeOut: format.setFontStrikeOut(on); break;
    }
}

// The attribute's state over the selection: 1 on, 0 off, -1 mixed.
int SelectionState(const QTextCursor& cursor, RichAttribute attribute)
{
    // Without a selection the format at the cursor decides, so the state is never mixed.
    if (!cursor.hasSelection())
        return Has(cursor.charFormat(), attribute) ? 1 : 0;
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    // -2 means that no fragment has been looked at yet.
    int state = -2;
    const QTextDocument* doc = cursor.document();
    for (QTextBlock block = doc->findBlock(start); block.isValid() && block.position() < end; block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // A fragment that only touches the selection does not count: for a selection from 5 to
            // 8, one covering 2 to 5 and one starting at 8 are both skipped.
            if (f.position() + f.length() <= start || f.position() >= end)
                continue;
            const int on = Has(f.charFormat(), attribute) ? 1 : 0;
            if (state == -2)
                state = on;
            else if (state != on)
                return -1;
        }
    }
    // A selection without any text fragment, such as one over empty paragraphs, counts as off.
    return state == -2 ? 0 : state;
}

} // namespace

bool ToggleRichAttribute(QTextCursor& cursor, RichAttribute attribute)
{
    const int state = SelectionState(cursor, attribute);
    // A mixed selection is left unchanged, and the caller is told so by false.
    if (state < 0)
        return false;
    QTextCharFormat change;
    // State 0 switches the attribute on, state 1 switches it off.
    Set(change, attribute, state == 0);
    cursor.mergeCharFormat(change);
    return true;
}

// Size, family and colour are set in every case, but the four attributes only when the chosen font
// has them. Merged into text, the format can therefore add bold or italic but leaves them in place
// when the choice lacks them.
QTextCharFormat FontChoiceFormat(const QFont& font, const QColor& color)
{
    QTextCharFormat format;
    // A font sized in pixels reports a point size of -1 and gets 12 points instead.
    format.setFontPointSize(font.pointSizeF() > 0 ? font.pointSizeF() : 12.0);
    format.setFontFamilies({font.family()});
    format.setForeground(color);
    if (font.weight() == QFont::Bold)
        format.setFontWeight(QFont::Bold);
    if (font.italic())
        format.setFontItalic(true);
    if (font.strikeOut())
        format.setFontStrikeOut(true);
    if (font.underline())
        format.setFontUnderline(true);
    return format;
}

namespace {

struct BasicColorEntry
{
    const char* name;
    // Written as 0xRRGGBB; QColor ignores the alpha part when built from such a value, so the
    // colours come out opaque.
    QRgb rgb;
};

// The colours of the system font dialog's colour list.
constexpr BasicColorEntry kBasicColors[] = {
    {"Black", 0x000000},  {"Maroon", 0x800000}, {"Green", 0x008000},   {"Olive", 0x808000},
    {"Navy", 0x000080},   {"Purple", 0x800080}, {"Teal", 0x008080},    {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0xFF0000},    {"Lime", 0x00FF00},    {"Yellow", 0xFFFF00},
    {"Blue", 0x0000FF},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0x00FFFF},   {"White", 0xFFFFFF},
};

// The face's style that shows the font as it is: the same slant, the nearest
// weight, not a condensed cut. The font dialog otherwise picks the first style
// of its list (often an oblique), which OK would then apply.
QFont WithMatchingStyle(const QFont& font)
{
    const QString family = font.family();
    QString best;
    int bestScore = 0;
    for (const QString& style : QFontDatabase::styles(family)) {
        // The lowest score wins, and slant outweighs everything else. For an upright font of
        // weight 400, Regular scores 0, Bold (700) 300, a condensed regular cut 1000 and an
        // oblique of weight 400 10000.
        int score = std::abs(QFontDatabase::weight(family, style) - int(font.weight()));
        // Obliques do not count as italic for the font database.
        const bool slanted = QFontDatabase::italic(family, style) ||
                             style.contains(QLatin1String("Oblique"), Qt::CaseInsensitive) ||
                             style.contains(QLatin1String("Italic"), Qt::CaseInsensitive);
        if (slanted != font.italic())
            score += 10000;
        if (style.contains(QLatin1String("Condensed"), Qt::CaseInsensitive))
            score += 1000;
        // The first style is taken whatever its score; among equal scores the earlier one stays.
        if (best.isEmpty() || score < bestScore) {
            best = style;
            bestScore = score;
        }
    }
    QFont matched = font;
    // A family for which the database lists no styles keeps the font as it was passed in.
    if (!best.isEmpty())
        matched.setStyleName(best);
    return matched;
}

QIcon Swatch(const QColor& color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    QPainter p(&pixmap);
    p.setPen(Qt::gray);
    // The outline is one pixel wide, so a 15 by 15 rectangle ends exactly on the last pixels of
    // the 16 by 16 picture.
    p.drawRect(0, 0, 15, 15);
    return QIcon(pixmap);
}

} // namespace

CFontColorDialog::CFontColorDialog(QWidget* parent, const QFont& font, const QColor& color) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Font"));
    auto* layout = new QVBoxLayout(this);
    // The font dialog as a plain child widget; this dialog owns OK and Cancel.
    m_font = new QFontDialog(this);
    m_font->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    // Qt::Widget takes away the window flags of a dialog, so it is laid out inside this one
    // instead of opening on its own.
    m_font->setWindowFlags(Qt::Widget);
    SetFont(font);
    layout->addWidget(m_font, 1);

    auto* colorRow = new QFormLayout;
    m_color = new QComboBox(this);
    for (const BasicColorEntry& c : kBasicColors)
        m_color->addItem(Swatch(QColor(c.rgb)), QLatin1String(c.name), QColor(c.rgb));
    // SetColor searches the list, so the basic colours must have been added before. An invalid
    // colour is replaced by black.
    SetColor(color.isValid() ? color : QColor(Qt::black));
    colorRow->addRow(QStringLiteral("Colour:"), m_color);
    layout->addLayout(colorRow);

    layout->addWidget(OkCancelButtons(this));
}

QFont CFontColorDialog::GetFont() const
{
    return m_font->currentFont();
}

QColor CFontColorDialog::GetColor() const
{
    return m_color->currentData().value<QColor>();
}

void CFontColorDialog::SetFont(const QFont& font)
{
    m_font->setCurrentFont(WithMatchingStyle(font));
}

void CFontColorDialog::SetColor(const QColor& color)
{
    // Dropping the alpha and going through RGB makes the colour comparable with the list's
    // entries.
    const QColor opaque = QColor(color.rgb());
    int index = m_color->findData(opaque);
    // A colour outside the list is appended under its #rrggbb name, so the text's present colour
    // can be shown and kept.
    if (index < 0) {
        m_color->addItem(Swatch(opaque), opaque.name(), opaque);
        index = m_color->count() - 1;
    }
    m_color->setCurrentIndex(index);
}

// rtf may be null: the editor then starts empty and OK stores nothing. Otherwise the string must
// outlive the dialog, since accept writes to it.
CEditMyRichEdit::CEditMyRichEdit(QWidget* parent, QString* rtf) : QDialog(parent), m_rtf(rtf)
{
    setWindowTitle(QStringLiteral("Edit text"));
    auto* layout = new QVBoxLayout(this);
    m_toolbar = new QToolBar(this);
    m_toolbar->setIconSize(QSize(16, 16));
    struct Button
    {
        const char* text;
        const char* icon;
        unsigned id;
    };
    const Button buttons[] = {
        {"Bold", "format-text-bold", kCmdBold},
        {"Italic", "format-text-italic", kCmdItalic},
        {"Underline", "format-text-underline", kCmdUnderline},
        {"Strikeout", "format-text-strikethrough", kCmdStrikeout},
        {"Font", "preferences-desktop-font", kCmdFont},
    };
    for (const Button& b : buttons) {
        QAction* action = m_toolbar->addAction(QIcon::fromTheme(QLatin1String(b.icon)), QLatin1String(b.text));
        // The lambda runs long after the loop and its local table are gone, so it keeps its own
        // copy of the id.
        const unsigned id = b.id;
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    layout->addWidget(m_toolbar);

    m_editor = new QTextEdit(this);
    m_editor->setAcceptRichText(false); // pasted text keeps to the subset we store
    m_editor->setLineWrapMode(QTextEdit::NoWrap);
    m_editor->document()->setDefaultFont(GetGraphColorScheme()->ArialFont());
    if (m_rtf)
        platform::ReadRtf(*m_rtf, *m_editor->document());
    layout->addWidget(m_editor, 1);

    layout->addWidget(OkCancelButtons(this));
    resize(632, 460); // 316 x 229 dialog units
}

void CEditMyRichEdit::OnCommand(unsigned id)
{
    // textCursor returns a copy; changes to the format at the cursor reach the editor through
    // setTextCursor below.
    QTextCursor cursor = m_editor->textCursor();
    switch (id) {
    case kCmdBold: ToggleRichAttribute(cursor, RichAttribute::Bold); break;
    case kCmdItalic: ToggleRichAttribute(cursor, RichAttribute::Italic); break;
    case kCmdUnderline: ToggleRichAttribute(cursor, RichAttribute::Underline); break;
    case kCmdStrikeout: ToggleRichAttribute(cursor, RichAttribute::StrikeOut); break;
    // ChooseFont works on the editor itself, so this older cursor copy must not be put back
    // afterwards.
    case kCmdFont: ChooseFont(); return;
    default: return;
    }
    m_editor->setTextCursor(cursor);
}

void CEditMyRichEdit::ChooseFont()
{
    const QTextCharFormat current = m_editor->textCursor().charFormat();
    QFont initial = current.font();
    initial.setStrikeOut(false); // not carried over into the dialog
    // Text without a colour of its own has no foreground property and starts the dialog with
    // black.
    const QColor color =
        current.hasProperty(QTextFormat::ForegroundBrush) ? current.foreground().color() : QColor(Qt::black);
    CFontColorDialog dialog(this, initial, color);
    // The merge applies to the selection, or without one to the text typed next.
    if (dialog.exec() == QDialog::Accepted)
        m_editor->mergeCurrentCharFormat(FontChoiceFormat(dialog.GetFont(), dialog.GetColor()));
    m_editor->setFocus();
}

void CEditMyRichEdit::accept()
{
    // The caller's string is written only here, so Cancel leaves it untouched.
    if (m_rtf)
        *m_rtf = platform::WriteRtf(*m_editor->document());
    QDialog::accept();
}
