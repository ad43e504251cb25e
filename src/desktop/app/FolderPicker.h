#pragma once

// Makes the core's folder question (BrowseForFolder) the program's folder
// dialog, owned by the window asking or else the active window. Without it the
// question answers "cancelled". User-interface thread only.
// The program start-up (CWQTApp) registers it and lets go of it when it ends.
void RegisterFolderPicker();
