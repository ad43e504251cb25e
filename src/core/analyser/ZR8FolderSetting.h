#pragma once

#include <QString>

// The folder last chosen for the analyser when it is reached through a folder
// instead of its disc: the user setting "ZR8Folder" ("Other_v2"), saved with
// the other user settings. User-interface thread only.
QString GetZR8FolderSetting();
void SetZR8FolderSetting(const QString& folder);
