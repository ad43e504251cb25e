#pragma once

#include <QString>

// The parts the desktop program plugs into its libraries once the
// QApplication exists and before the application object starts: the windows,
// dialogs and hooks the lower layers reach through their registries. The
// program's main and the tests that start the real program both call it.
// programFolder holds the HTML view module (the program's own folder).
void RegisterProgramParts(const QString& programFolder);
