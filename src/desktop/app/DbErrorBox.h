#pragma once

// The desktop program's face of the database layer's error sink: every text the
// sink is given shows in an owner-less, application-modal message box with the
// caption "Error", the OK button and the error icon; the call returns once the
// user has closed it. A text reported off the user-interface thread is shown
// there later instead (the box belongs to that thread; the reporter does not
// wait). unattended: no one is there to close a box, the text goes to the error
// output. Installed at start-up, once the registry has made its sink.
void InstallDbErrorBox(bool unattended);
// Takes it out of the sink again (the application's end).
void RemoveDbErrorBox();

// How many texts the sink has shown (boxes, or lines on the error output when
// unattended) since the start. A command whose store
// failed compares it with the count before: when the database layer said
// nothing meanwhile, the command says itself that nothing was stored.
int CountShownDbErrors();
