/*
 * Builds the version texts for the frame title and the about window; the known flag of
 * ProgramVersion decides whether numbers appear.
 */
#include "app/TitleRule.h"

#include "common/FileUtils.h"
#include "platform/Paths.h"

QString BuildFrameTitle(const QString& title, const ProgramVersion& version, const QString& loginName)
{
    // Kept apart from the version, so an unknown version still gives "PVX 2014 (admin)".
    const QString suffix = loginName.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(loginName);
    if (!version.known)
        return title + suffix;
    // Joined, not formatted: a title from a language file may hold '%'.
    return title + QStringLiteral(" v %1.%2.%3").arg(version.major).arg(version.minor).arg(version.build) + suffix;
}

QString BuildAboutVersionLine(const QString& versionWord, const ProgramVersion& version)
{
    if (!version.known)
        return QString();
    return versionWord + QStringLiteral(" %1.%2.%3").arg(version.major).arg(version.minor).arg(version.build);
}

ProgramVersion GetRunningProgramVersion()
{
    ProgramVersion v;
    // A failed read becomes known = false, which both builders test.
    v.known = GetFileVersion(platform::ProgramFilePath(), v.major, v.minor, v.build);
    return v;
}
