#pragma once

#include <QString>

// The main frame's title: the program title with the running program's version
// "major.minor.build" when it is known, and the logged-in user in brackets.
// "PVX 2014" + 3.0.0 + "admin" gives "PVX 2014 v 3.0.0 (admin)".
struct ProgramVersion
{
    bool known = false;
    int major = 0;
    int minor = 0;
    int build = 0;
};

QString BuildFrameTitle(const QString& title, const ProgramVersion& version, const QString& loginName);

// The first line of the about window: "<word> major.minor.build", empty when
// the version is not known.
QString BuildAboutVersionLine(const QString& versionWord, const ProgramVersion& version);

// The version of the running program (its application version), or unknown.
ProgramVersion GetRunningProgramVersion();
