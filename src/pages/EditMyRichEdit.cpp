/*
 * Runs a dialog that edits formatted text held as RTF in the caller's string. The constructor
 * loads the string into a text editor, toolbar actions reach OnCommand with their command id, and
 * accept writes the document back; Cancel leads to reject, which leaves the string alone. The
 * string is not owned, so it must outlive the dialog.
 */
#include "pages/EditMyRichEdit.h"

#include "graph/ColorScheme.h"
#include "platform/RichText.h"
#include "settings/StrCommon.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QIcon>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

bool Has(const QTextCharFormat& format, RichAttribute attribute)
{
    switch (attribute) {
    // Weights above Bold count as bold too, so toggling such text sets it to Normal.
    case RichAttribute::Bold: return format.fontWeight() >= QFont::Bold;
    case RichAttribute::Italic: return format.fontItalic();
    case RichAttribute::Underline: return format.fontUnderline();
    case RichAttribute::StrikeOut: return format.fontStrikeOut();
    }
    return false;
}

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
    // Without a selection the cursor's own character format decides, so the answer is never mixed.
    if (!cursor.hasSelection())
        return Has(cursor.charFormat(), attribute) ? 1 : 0;
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    // -2 means that no fragment has been looked at yet; it never leaves this function.
    int state = -2;
    const QTextDocument* doc = cursor.document();
    for (QTextBlock block = doc->findBlock(start); block.isValid() && block.position() < end; block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // Ends are exclusive: for a selection from 5 to 8, a fragment at 2 of length 3 and one
            // starting at 8 are both skipped.
            if (f.position() + f.length() <= start || f.position() >= end)
                continue;
            const int on = Has(f.charFormat(), attribute) ? 1 : 0;
            if (state == -2)
                state = on;
            else if (state != on)
                return -1;
        }
    }
    // A selection without any text fragment, such as a lone paragraph break, counts as off.
    return state == -2 ? 0 : state;
}

} // namespace

bool ToggleRichAttribute(QTextCursor& cursor, RichAttribute attribute)
{
    const int state = SelectionState(cursor, attribute);
    // A mixed selection is left unchanged, and false tells the caller so.
    if (state < 0)
        return false;
    // The format holds just the one property, so merging keeps size, colour and the other
    // attributes. Switching off stores an explicit value, because a merge cannot remove a
    // property.
    QTextCharFormat change;
    Set(change, attribute, state == 0);
    cursor.mergeCharFormat(change);
    return true;
}

QTextCharFormat FontChoiceFormat(const QFont& font, const QColor& color)
{
    QTextCharFormat format;
    // pointSizeF is -1 for a font sized in pixels; 12 points stand in then.
    format.setFontPointSize(font.pointSizeF() > 0 ? font.pointSizeF() : 12.0);
    format.setFontFamilies({font.family()});
    format.setForeground(color);
    // Attributes that are off are not put into the format, so a merge leaves them as they were in
    // the text.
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
        const unsigned id = b.id;
        // The id is captured by value because the button table is gone once the constructor
        // returns.
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    layout->addWidget(m_toolbar);

    m_editor = new QTextEdit(this);
    m_editor->setAcceptRichText(false); // pasted text keeps to the subset we store
    m_editor->setLineWrapMode(QTextEdit::NoWrap);
    m_editor->document()->setDefaultFont(GetGraphColorScheme()->ArialFont());
    // With a null pointer the editor starts empty and accept writes nothing back.
    if (m_rtf)
        platform::ReadRtf(*m_rtf, *m_editor->document());
    layout->addWidget(m_editor, 1);

    auto* box = new QDialogButtonBox(this);
    box->addButton(g_strCommon.OK, QDialogButtonBox::AcceptRole);
    box->addButton(g_strCommon.Cancel, QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
    resize(632, 460); // 316 x 229 dialog units
}

void CEditMyRichEdit::OnCommand(unsigned id)
{
    // This is a copy of the editor's cursor. Without a selection, a merged format lives in that
    // copy alone, so the copy is set back below for the next typed text to use it.
    QTextCursor cursor = m_editor->textCursor();
    switch (id) {
    case kCmdBold: ToggleRichAttribute(cursor, RichAttribute::Bold); break;
    case kCmdItalic: ToggleRichAttribute(cursor, RichAttribute::Italic); break;
    case kCmdUnderline: ToggleRichAttribute(cursor, RichAttribute::Underline); break;
    case kCmdStrikeout: ToggleRichAttribute(cursor, RichAttribute::StrikeOut); break;
    // ChooseFont applies its own changes. Going on to setTextCursor would put back the cursor
    // copied before them and lose a newly chosen typing format.
    case kCmdFont: ChooseFont(); return;
    default: return;
    }
    m_editor->setTextCursor(cursor);
}

void CEditMyRichEdit::ChooseFont()
{
    const QTextCharFormat current = m_editor->textCursor().charFormat();
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, current.font(), this);
    if (ok) {
        // Cancelling the font dialog changes nothing, whereas cancelling the colour dialog still
        // applies the font, in black.
        const QColor color = QColorDialog::getColor(current.foreground().color(), this);
        m_editor->textCursor().mergeCharFormat(FontChoiceFormat(chosen, color.isValid() ? color : QColor(Qt::black)));
        QTextCursor cursor = m_editor->textCursor();
        // The merge above went into a temporary cursor, which has no lasting effect without a
        // selection; the editor's typing format is set here instead.
        if (!cursor.hasSelection())
            m_editor->mergeCurrentCharFormat(FontChoiceFormat(chosen, color.isValid() ? color : QColor(Qt::black)));
    }
    m_editor->setFocus();
}

void CEditMyRichEdit::accept()
{
    // Written before the dialog closes, so the caller finds the new text as soon as exec returns.
    if (m_rtf)
        *m_rtf = platform::WriteRtf(*m_editor->document());
    QDialog::accept();
}
