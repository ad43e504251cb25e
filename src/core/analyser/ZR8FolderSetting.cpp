/*
 * Keeps no copy: both functions work directly on the shared user settings.
 */
#include "analyser/ZR8FolderSetting.h"

#include "settings/UserGlobalSettings.h"

QString GetZR8FolderSetting() { return GetUserSettings().ZR8Folder; }

void SetZR8FolderSetting(const QString& folder) { GetUserSettings().ZR8Folder = folder; }
