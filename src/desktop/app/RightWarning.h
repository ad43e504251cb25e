#pragma once

// The program's answer to a refused write right (a drag of a band edge, a
// label or a trend limit the user may not change): a warning box over the
// active window. Installed at start-up; user-interface thread only.
void InstallRightWarning();
// Removes it again (the application's end).
void RemoveRightWarning();
