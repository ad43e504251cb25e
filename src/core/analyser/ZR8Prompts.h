#pragma once

#include <QString>

// The questions the analyser model asks the user: the folder picker, a yes/no
// confirmation, the error box and the package file dialog. The desktop program installs its dialogs;
// tests install their own answers. User-interface thread.
class IZR8Prompts
{
public:
    virtual ~IZR8Prompts() = default;
    // True and the chosen folder; false when cancelled.
    virtual bool PickFolder(const QString& startFolder, QString& chosen) = 0;
    // True when the user agreed.
    virtual bool Confirm(const QString& caption, const QString& text) = 0;
    virtual void ShowError(const QString& caption, const QString& text) = 0;
    // The package file dialog, without owner window: an existing file to open,
    // or a file to save (asking before overwriting). filter is the dialog's
    // filter text ("Pathferry Export (*.qsx)"), extension its default ("*.qsx").
    // True and the chosen path; false when cancelled (also where none is installed).
    virtual bool PickPackageFile(bool /*save*/, const QString& /*filter*/, const QString& /*extension*/,
                                 QString& /*path*/)
    {
        return false;
    }
};

// The installed prompts (null restores the default: the common folder picker,
// "no" to every question, errors dropped). Not owned.
void SetZR8Prompts(IZR8Prompts* prompts);
IZR8Prompts& GetZR8Prompts();
