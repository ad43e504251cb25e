#pragma once

#include <QString>

// Tools for translators over the language files: a side-by-side listing of two
// files and the removal of what the English reference lacks. Both write their
// output as UTF-16LE text with a byte-order mark, one CR LF line per entry, and
// rewrite it on every run. User-interface thread only; nothing is kept between runs.

// One line per key of the reference, in file order: "reference value; other
// value; [key]" (section names are not written). False when an input file is
// missing or the output cannot be created or written.
bool CompareLanguageFiles(const QString& referencePath, const QString& otherPath, const QString& outputPath);

// Removes from the target every section the reference lacks (names compared
// exactly, letter case included), then every key for which the reference has
// no non-empty value, and logs each removal, counted from 0 over the whole run:
// "#n Section s - has been deleted", a line of 27 '-', then
// "#n Section s, Key k - has been deleted". False, with nothing removed, when
// a file is missing or the log cannot be created; false also when the target
// could not be rewritten.
bool CleanLanguageFile(const QString& referencePath, const QString& targetPath, const QString& logPath);
// The same with the log "cleanLngLog.txt" of the language folder.
bool CleanLanguageFile(const QString& referencePath, const QString& targetPath);
QString CleanLanguageLogPath();

// The developer buttons of the settings dialog. They exist only in a build made
// with PVX_DEVELOPER_TOOLS; the user build answers false here and offers none.
bool LanguageDeveloperToolsBuilt();
// The fixed listing file of the developer comparison (the build folder's
// "outputfile.lng" unless the build names another).
QString DeveloperCompareOutputPath();
// eng.lng against cz.lng of the language folder into the fixed listing file.
bool CompareDeveloperLanguageFiles();
// eng.lng of the language folder against the language file loaded at start.
bool CleanCurrentLanguageFile();
