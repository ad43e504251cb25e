/*
 * Gives the analyser instruments their desktop windows, toolbar and dialogs. Registration installs
 * the prompts object and a maker function, which turns a window id into a created window. The two
 * window classes differ in the instrument they create; the toolbar code is shared and takes its
 * buttons from whichever instrument the window holds.
 */
#include "analyser_widgets/ZR8ProInstrumentWnd.h"

#include "app/MainFrame.h"
#include "common/FileUtils.h"
#include "instruments/StrInstr.h"
#include "analyser/ZR7Instrument.h"
#include "analyser/ZR8Prompts.h"
#include "analyser/ZR8ProInstrument.h"
#include "analyser/ZR8Toolbar.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include <iterator>

namespace {

// The analyser models' questions as the program's dialogs, owned by the active window.
class DesktopPrompts : public IZR8Prompts
{
public:
    bool PickFolder(const QString& startFolder, QString& chosen) override
    {
        return BrowseForFolder(startFolder, nullptr, chosen);
    }
    bool Confirm(const QString& caption, const QString& text) override
    {
        // Only an explicit Yes confirms; every other way of leaving the box counts as a refusal.
        return QMessageBox::question(QApplication::activeWindow(), caption, text,
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }
    void ShowError(const QString& caption, const QString& text) override
    {
        QMessageBox::critical(QApplication::activeWindow(), caption, text);
    }
    // The path works both ways: a name passed in is preselected, and it is overwritten only when
    // the user accepts, so a cancelled dialog leaves it as it was.
    bool PickPackageFile(bool save, const QString& filter, const QString& extension, QString& path) override
    {
        QFileDialog dialog(QApplication::activeWindow());
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // Saving must allow a name that does not exist yet, while opening insists on an existing
        // file.
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setNameFilter(filter);
        // The default suffix without the "*." of the pattern.
        dialog.setDefaultSuffix(QString(extension).remove(QStringLiteral("*.")));
        if (!path.isEmpty())
            dialog.selectFile(path);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        path = dialog.selectedFiles().front();
        return true;
    }
};

} // namespace

CZR8ProInstrumentWnd::CZR8ProInstrumentWnd(QWidget* parent) : CInstrumentWnd(parent) {}

CInstrument* CZR8ProInstrumentWnd::CreateInstrument() { return new CZR8ProInstrument; }

void CZR8ProInstrumentWnd::BuildToolbar()
{
    CInstrument* instrument = GetInstrument();
    // Without an instrument there is no button list to ask for, and the toolbar stays empty.
    if (!instrument)
        return;
    for (const ZR8ToolbarButton& button : ZR8ToolbarButtons(*instrument)) {
        // The text is looked up by the button's key; when the lookup gives nothing, the button's
        // built-in English text is used.
        QString text = g_strInstr.GetText(QString::fromLatin1(button.key));
        if (text.isEmpty())
            text = QString::fromLatin1(button.english);
        AddToolbarButton(button.command, ToolbarIcon(button.image), text);
    }
}

QIcon CZR8ProInstrumentWnd::ToolbarIcon(int image)
{
    // The strip's images in order: connect, disconnect, find, receive, send,
    // store, (unused), import, export.
    static const char* const kNames[] = {"network-connect", "network-disconnect", "edit-find",
                                         "go-down",         "go-up",              "document-save",
                                         "",                "document-import",    "document-export"};
    // The range is tested before the array is read. Image 6 has an empty name and image 9 is past
    // the end, so both give a null icon.
    if (image < 0 || image >= int(std::size(kNames)) || !*kNames[image])
        return {};
    return QIcon::fromTheme(QString::fromLatin1(kNames[image]));
}

CZR7InstrumentWnd::CZR7InstrumentWnd(QWidget* parent) : CZR8ProInstrumentWnd(parent) {}

// The base class's toolbar code needs no change for this instrument, because it works on whatever
// GetInstrument returns.
CInstrument* CZR7InstrumentWnd::CreateInstrument() { return new CZR7Instrument; }

// Gives null for an id it does not know as well as for a window that could not be created.
CMyChildFrame* MakeZR8InstrumentWindow(int id)
{
    CInstrumentWnd* window = nullptr;
    if (id == 32865)
        window = new CZR8ProInstrumentWnd;
    else if (id == 32866)
        window = new CZR7InstrumentWnd;
    // A window whose Create failed is deleted here, so the caller never receives a half-made one.
    if (window && !window->Create()) {
        delete window;
        window = nullptr;
    }
    return window;
}

void RegisterZR8InstrumentWindows()
{
    // Static because its address is handed over and has to stay valid after this function returns;
    // a repeated call passes the same object again.
    static DesktopPrompts prompts;
    SetZR8Prompts(&prompts);
    AddInstrumentWindowMaker(MakeZR8InstrumentWindow);
}
