#pragma once

// Makes the core's folder question (BrowseForFolder) the program's folder
// dialog, over the window asking, else the active window, else the main frame:
// it always opens over the program. Without it the question answers
// "cancelled". User-interface thread only.
// The program start-up (CWQTApp) registers it and lets go of it when it ends.
void RegisterFolderPicker();
