#pragma once

#include <QDialog>
#include <QTextCharFormat>

#include <QColor>
#include <QFont>

class QComboBox;
class QFontDialog;
class QTextCursor;
class QTextEdit;
class QToolBar;

// The attributes the editor's toolbar switches.
enum class RichAttribute { Bold, Italic, Underline, StrikeOut };

// Flips the attribute over the cursor's selection when it is uniform there
// (for an empty selection: the format typed next); false, nothing changed,
// when the selection mixes it.
bool ToggleRichAttribute(QTextCursor& cursor, RichAttribute attribute);
// What the font dialog's choice applies: size, face and colour always; bold
// (only for weight exactly Bold), italic, underline and strikeout only when
// chosen, so the dialog switches effects on and never off.
QTextCharFormat FontChoiceFormat(const QFont& font, const QColor& color);

// The font command's one dialog: face, size and effects with the colour
// beside them (the sixteen basic colours, as the system font dialog offers,
// and the current one when it is none of them).
class CFontColorDialog : public QDialog
{
    Q_OBJECT
public:
    CFontColorDialog(QWidget* parent, const QFont& font, const QColor& color);

    QFont GetFont() const;
    QColor GetColor() const;
    // Selects the colour, adding it to the list when it is not there.
    void SetColor(const QColor& color);
    void SetFont(const QFont& font);

private:
    QFontDialog* m_font = nullptr;
    QComboBox* m_color = nullptr;
};

// The modal editor of a text item: a rich-text control with a toolbar for
// bold, italic, underline, strikeout and a font dialog. It reads the RTF
// when it opens and writes it back only on OK.
class CEditMyRichEdit : public QDialog
{
    Q_OBJECT
public:
    static constexpr unsigned kCmdBold = 33366;
    static constexpr unsigned kCmdItalic = 33365;
    static constexpr unsigned kCmdUnderline = 33367;
    static constexpr unsigned kCmdStrikeout = 33368;
    static constexpr unsigned kCmdFont = 33369;

    // rtf: the caller's text, read now and replaced on OK.
    CEditMyRichEdit(QWidget* parent, QString* rtf);

    QTextEdit* GetEditor() const { return m_editor; }
    QToolBar* GetToolBar() const { return m_toolbar; }
    // Toolbar commands; the font command opens the font dialog.
    void OnCommand(unsigned id);
    void accept() override;

private:
    void ChooseFont();

    QString* m_rtf = nullptr;
    QTextEdit* m_editor = nullptr;
    QToolBar* m_toolbar = nullptr;
};
