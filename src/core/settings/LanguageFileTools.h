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
// without regard to letter case, as the profile files match them), then every key for which the reference has
// no non-empty value, and logs each removal, counted from 0 over the whole run:
// "#n Section s - has been deleted", a line of 27 '-', then
// "#n Section s, Key k - has been deleted". False, with nothing removed, when
// a file is missing or the log cannot be created; false also when the target
// could not be rewritten.
bool CleanLanguageFile(const QString& referencePath, const QString& targetPath, const QString& logPath);
// The same with the log "cleanLngLog.txt" of the language folder.
bool CleanLanguageFile(const QString& referencePath, const QString& targetPath);
QString CleanLanguageLogPath();

// The cleaning of the settings dialog: eng.lng of the language folder is the
// reference, the language file loaded at start the target.
bool CleanCurrentLanguageFile();

// The developer comparison writes to a fixed file, so it exists only in a build
// made with PVX_DEVELOPER_TOOLS; the user build answers false and offers no button.
bool LanguageDeveloperToolsBuilt();
// The fixed listing file (the build folder's "outputfile.lng" unless the build
// names another); empty in the user build.
QString DeveloperCompareOutputPath();
// eng.lng against cz.lng of the language folder into the fixed listing file.
bool CompareDeveloperLanguageFiles();
