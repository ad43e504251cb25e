/*
 * Compares language files key by key and strips from one what a reference does not have. Both jobs
 * check their input files and make sure of their output first, gather the report in memory and
 * write it in one go at the end. Sections and keys are listed from the file paths, while values
 * come from documents parsed once. The remaining functions supply fixed paths and tell whether the
 * developer comparison is part of the build.
 */
#include "settings/LanguageFileTools.h"

#include "common/DataPaths.h"
#include "common/FileUtils.h"
#include "platform/Profile.h"
#include "settings/StrManager.h"

#include <QFile>
#include <QStringList>

namespace {

// ReadIniString's buffer: values of up to 4095 characters.
constexpr int kValueChars = 4096;

// Replaces the file's content by the UTF-8 byte-order mark and the text.
bool WriteUtf8Text(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    // A short write or a failed flush counts as failure, so true means that the whole text was
    // handed over.
    return file.write(bytes) == bytes.size() && file.flush();
}

// The output must exist or be made empty (with its mark) before anything is read.
bool EnsureOutput(const QString& path)
{
    // An empty path is refused first. An existing file is accepted here without being opened, so a
    // write problem with it shows only in the final write.
    return !path.isEmpty() && (FileExists(path) || CreateUnicodeTextFile(path));
}

void AppendLine(QString& text, const QString& line)
{
    text += line;
    text += QLatin1Char('\n');
}

} // namespace

bool CompareLanguageFiles(const QString& referencePath, const QString& otherPath, const QString& outputPath)
{
    if (!FileExists(referencePath) || !FileExists(otherPath) || !EnsureOutput(outputPath))
        return false;
    const platform::ProfileDocument reference(referencePath);
    const platform::ProfileDocument other(otherPath);
    QString text;
    for (const QString& section : platform::ProfileSectionNames(referencePath)) {
        for (const QString& key : platform::ProfileSectionKeys(referencePath, section)) {
            // A key the other file lacks still gets its line, with an empty middle part: "Open; ;
            // [key]". Keys found only in the other file are not listed.
            AppendLine(text, reference.ReadString(section, key, QString(), kValueChars) + QLatin1String("; ")
                                 + other.ReadString(section, key, QString(), kValueChars) + QLatin1String("; [")
                                 + key + QLatin1Char(']'));
        }
    }
    return WriteUtf8Text(outputPath, text);
}

bool CleanLanguageFile(const QString& referencePath, const QString& targetPath, const QString& logPath)
{
    if (!FileExists(referencePath) || !FileExists(targetPath))
        return false;
    // An existing log is emptied here, so a log that cannot be written stops
    // the run before the target is touched.
    if (!CreateUnicodeTextFile(logPath))
        return false;

    QString log;
    // Runs on through both passes: after two removed sections, #0 and #1, the first removed key is
    // #2.
    int counter = 0;
    bool ok = true;

    const QStringList referenceSections = platform::ProfileSectionNames(referencePath);
    for (const QString& section : platform::ProfileSectionNames(targetPath)) {
        // Exactly the reference's name, letter case included.
        if (referenceSections.contains(section, Qt::CaseSensitive))
            continue;
        // Works on the file itself, at once. A failure makes the final result false, but the
        // remaining sections are still handled.
        if (!platform::DeleteProfileSection(targetPath, section)) {
            ok = false;
            continue;
        }
        AppendLine(log, QStringLiteral("#%1 Section %2 - has been deleted").arg(counter).arg(section));
        ++counter;
    }
    AppendLine(log, QString(27, QLatin1Char('-')));

    const platform::ProfileDocument reference(referencePath);
    // Created only after the section pass, so that saving it does not bring back the sections just
    // deleted from the file.
    platform::ProfileDocument target(targetPath);
    bool changed = false;
    for (const QString& section : platform::ProfileSectionNames(targetPath)) {
        // The lists come from the file, which stays unchanged until Save, so removals from the
        // document do not disturb the loops.
        for (const QString& key : platform::ProfileSectionKeys(targetPath, section)) {
            // A line without '=' has no key that could be removed.
            if (key.isEmpty() || !reference.ReadString(section, key, QString(), kValueChars).isEmpty())
                continue;
            // The null text removes the key rather than emptying it. This happens in memory only.
            if (!target.WriteString(section, key, QString()))
                continue;
            changed = true;
            AppendLine(log, QStringLiteral("#%1 Section %2, Key %3 - has been deleted").arg(counter).arg(section, key));
            ++counter;
        }
    }
    // Without a removed key the target is not rewritten by this pass.
    if (changed && !target.Save())
        ok = false;
    // The write stands before ok so that the log is produced even after a failed step.
    return WriteUtf8Text(logPath, log) && ok;
}

QString CleanLanguageLogPath()
{
    return GetLngFolder() + QStringLiteral("/cleanLngLog.txt");
}

bool CleanLanguageFile(const QString& referencePath, const QString& targetPath)
{
    return CleanLanguageFile(referencePath, targetPath, CleanLanguageLogPath());
}

// Decided when the program is compiled, so the answer cannot change while it runs.
bool LanguageDeveloperToolsBuilt()
{
#ifdef PVX_DEVELOPER_TOOLS
    return true;
#else
    return false;
#endif
}

QString DeveloperCompareOutputPath()
{
#ifdef PVX_DEVELOPER_COMPARE_OUTPUT
    return QStringLiteral(PVX_DEVELOPER_COMPARE_OUTPUT);
#else
    return QString();
#endif
}

bool CompareDeveloperLanguageFiles()
{
    // The user build stops here, before any path is put together. Its output path would be empty
    // as well, which CompareLanguageFiles refuses.
    if (!LanguageDeveloperToolsBuilt())
        return false;
    const QString folder = GetLngFolder();
    return CompareLanguageFiles(folder + QStringLiteral("/eng.lng"), folder + QStringLiteral("/cz.lng"),
                                DeveloperCompareOutputPath());
}

bool CleanCurrentLanguageFile()
{
    return CleanLanguageFile(GetLngFolder() + QStringLiteral("/eng.lng"), GetStrManager().GetCurrentFile());
}
