/*
 * Answers the collector model's requests for popups and file choices with Qt widgets. Both pickers
 * take the path as their starting value and write it only on acceptance, so after false the
 * caller's path is unchanged.
 */
#include "route_collector_widgets/K8100DesktopHost.h"

#include "app/controls/InfoWindow.h"
#include "common/DataPaths.h"

#include <QApplication>
#include <QFileDialog>

std::unique_ptr<I_InfoWnd> CK8100DesktopHost::CreatePopup(const QString& caption)
{
    auto popup = std::make_unique<CInfoWindow>(caption, QString(), true);
    return popup;
}

bool CK8100DesktopHost::PickMemFile(const QString& title, QString& path)
{
    const QString chosen = QFileDialog::getOpenFileName(QApplication::activeWindow(), title, path,
                                                        QStringLiteral("MEM (*.mem)"));
    if (chosen.isEmpty())
        return false;
    path = chosen;
    return true;
}

bool CK8100DesktopHost::PickPackageFile(bool save, QString& path)
{
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(save ? QStringLiteral("Pathferry Import (*.vqi)") : QStringLiteral("Pathferry Export (*.vqx)"));
    // Completes a name typed without an extension: when saving, "north" becomes "north.vqi".
    dialog.setDefaultSuffix(save ? QStringLiteral("vqi") : QStringLiteral("vqx"));
    if (!path.isEmpty())
        dialog.selectFile(path);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    path = dialog.selectedFiles().front();
    return true;
}

void RegisterK8100DesktopHost()
{
    // Static because SetK8100Host() is handed a bare address, which has to stay valid after this
    // function returns.
    static CK8100DesktopHost host;
    SetK8100Host(&host);
    LoadK8100DevicePaths(GetCfgIniPath());
}
