#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The process-wide log of an import: the problems the conversion steps meet,
// one line each. The conversion's worker appends while it runs; the
// user-interface thread reads it only after the worker has ended, so it has no
// lock.
void ClearConversionLog();
void AppendConversionLog(const QString& line);
const QStringList& GetConversionLog();

// Writes the log as "convlog.txt" in the folder: "CONVERION LOG" and every line,
// each ending with CR LF, in the ANSI code page. The file is owner-only, an
// existing one is replaced, a symbolic link of that name is not followed.
// The file's path, empty when it could not be written.
QString WriteConversionLog(const QString& folder);

// Shows a written log file; the program registers its text viewer. Without
// one nothing is shown. User-interface thread.
using ConversionLogViewer = std::function<void(const QString& path)>;
void SetConversionLogViewer(ConversionLogViewer viewer);
void ShowConversionLog(const QString& path);
