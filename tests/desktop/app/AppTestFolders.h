#pragma once

// Folders of a test program start: a program folder holding copies of the data
// and language folders the build made, a data folder, a runtime folder and
// Qt's test settings, all under one temporary folder.

#include "common/DataPaths.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace apptest {

inline QString BuiltProgramFolder()
{
    return QStringLiteral(PVX_PROGRAM_DIR);
}

// A file of these bytes at path, made anew (a test's stand-in of a user's file).
inline testing::AssertionResult WriteTestFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return testing::AssertionFailure() << "cannot write " << path.toStdString();
    file.write(bytes);
    return testing::AssertionSuccess();
}

class TestFolders
{
public:
    testing::AssertionResult Make(bool withSample = true, bool withEnglish = true)
    {
        if (!m_tmp.isValid())
            return testing::AssertionFailure() << "no temporary folder";
        root = m_tmp.path();
        program = root + QStringLiteral("/prog");
        if (!QDir().mkpath(program + "/data") || !QDir().mkpath(program + "/lng") || !QDir().mkpath(root + "/common") ||
            !QDir().mkpath(root + "/run"))
            return testing::AssertionFailure() << "folders not made";
        const QString built = BuiltProgramFolder();
        if (withSample && (!QFile::copy(built + "/data/demoDbBckp.wqd", program + "/data/demoDbBckp.wqd") ||
                           !QFile::copy(built + "/data/dbIniBckp.ini", program + "/data/dbIniBckp.ini") ||
                           !QFile::copy(built + "/data/UserBearings.lbr", program + "/data/UserBearings.lbr")))
            return testing::AssertionFailure() << "sample not copied from " << built.toStdString();
        if (withEnglish && !QFile::copy(built + "/lng/eng.lng", program + "/lng/eng.lng"))
            return testing::AssertionFailure() << "language file not copied";
        // Qt takes a runtime folder only when it is the user's alone.
        QFile::setPermissions(root + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        platform::SetProgramFolderOverride(program);
        platform::SetCommonAppDataOverride(root + "/common");
        ResetDataFolderForTests();
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root + "/run"));
        QStandardPaths::setTestModeEnabled(true);
        // The look and the window placement go to the test's folder too.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root + "/config");
        return testing::AssertionSuccess();
    }

    ~TestFolders()
    {
        platform::SetProgramFolderOverride(QString());
        platform::SetCommonAppDataOverride(QString());
        ResetDataFolderForTests();
    }

    QString root;
    QString program;

private:
    QTemporaryDir m_tmp;
};

} // namespace apptest
