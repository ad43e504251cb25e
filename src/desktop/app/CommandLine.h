#pragma once

#include <QString>
#include <QStringList>

// The program's command line: the first parameter that is not an option
// ("-..." or "--...") names a database file to open.

// The file parameter of the arguments (arguments[0] is the program), with one
// pair of enclosing double quotes or apostrophes removed; quotes and
// apostrophes inside the name stay, so "O'Brien.wqd" names that file. Empty
// when there is none.
QString CleanCommandLineFile(const QStringList& arguments);

// Whether the arguments hold the option that ends the program once it has
// started (for tests and benchmarks).
bool HasExitAfterStartOption(const QStringList& arguments);

// The extension of database files, compared with letter case.
bool HasDatabaseExtension(const QString& path);

// Whether a path handed over by a second instance may be opened: an existing
// regular file (not a folder, device or socket) with the database extension.
bool IsAcceptableHandOffPath(const QString& path);
