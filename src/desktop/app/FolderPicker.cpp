#include "app/FolderPicker.h"

#include "app/MainFrame.h"
#include "common/FileUtils.h"

#include <QApplication>
#include <QFileDialog>
#include <QWidget>

namespace {

// The window the dialog stays over: the asking window's, else the active one,
// else the program's frame. Never none: a progress window that came and went
// (a collector's Receive) leaves no window active, and an owner-less dialog can
// open behind the frame, where Return would take its start folder unseen.
QWidget* DialogOwner(QObject* owner)
{
    if (auto* widget = qobject_cast<QWidget*>(owner); widget && widget->window()->isVisible())
        return widget->window();
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible())
        return active;
    if (theMainFrame && theMainFrame->isVisible())
        return theMainFrame;
    return nullptr;
}

} // namespace

void RegisterFolderPicker()
{
    SetFolderPicker([](const QString& initialFolder, QObject* owner) {
        return QFileDialog::getExistingDirectory(DialogOwner(owner), QString(), initialFolder);
    });
}
