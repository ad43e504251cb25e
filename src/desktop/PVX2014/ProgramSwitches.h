#pragma once

// The program's switches, looked at before the application object exists, so
// that --help and a wrong switch need no display and start nothing.

// The usage that --help prints and a wrong switch gets on the error output.
extern const char* const kProgramUsage;

// -1 when the program is to start; else the exit code once the answer is out:
// 0 after --help (the usage on standard output), 2 for an unknown switch, a
// switch of Qt's without its value or a second database file (what was wrong
// and the usage on standard error). Qt's own switches (-platform NAME ...) are
// left to the application object.
int CheckProgramSwitches(int argc, const char* const* argv);
