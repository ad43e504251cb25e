#pragma once

#include <QString>

class QWidget;

// The message boxes and questions of the data-cell dialog and its pages. The
// default shows real boxes; tests install their own answers.
class ICellDlgPrompts
{
public:
    enum class Icon { Info, Warning, Error, Question };
    virtual ~ICellDlgPrompts() = default;
    virtual void Message(QWidget* parent, const QString& caption, const QString& text, Icon icon) = 0;
    // True only for Yes.
    virtual bool AskYesNo(QWidget* parent, const QString& caption, const QString& text, Icon icon) = 0;
    // The text box of a template name; true on OK with text replaced.
    virtual bool AskString(QWidget* parent, const QString& prompt, int maxLength, QString& text) = 0;
    // A PNG file to add; true with path set.
    virtual bool AskPictureFile(QWidget* parent, QString& path) = 0;
};

ICellDlgPrompts& GetCellDlgPrompts();
// Not owned; null restores the message boxes.
void SetCellDlgPrompts(ICellDlgPrompts* prompts);
