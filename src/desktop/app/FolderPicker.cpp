#include "app/FolderPicker.h"

#include "common/FileUtils.h"

#include <QApplication>
#include <QFileDialog>
#include <QWidget>

void RegisterFolderPicker()
{
    SetFolderPicker([](const QString& initialFolder, QObject* owner) {
        QWidget* parent = qobject_cast<QWidget*>(owner);
        if (!parent)
            parent = QApplication::activeWindow();
        return QFileDialog::getExistingDirectory(parent, QString(), initialFolder);
    });
}
