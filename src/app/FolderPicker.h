#pragma once

// Makes the core's folder question (BrowseForFolder) the program's folder
// dialog, owned by the window asking or else the active window. Without it the
// question answers "cancelled". User-interface thread only.
void RegisterFolderPicker();
