#pragma once

#include "support/DbTestSupport.h"

#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dbdialogtest {

// The database dialogs over the test's own folders: program and data folders
// in a temporary folder, the registry reporting to a recording sink, no user
// database folder chosen. makeDbFolder: the database folder made as well.
class Folders : public ::testing::Test
{
protected:
    explicit Folders(bool makeDbFolder = true) : m_makeDbFolder(makeDbFolder) {}

    void SetUp() override
    {
        ASSERT_TRUE(dbtest::UseTestFolders(dir.path()));
        if (m_makeDbFolder)
            QDir().mkpath(GetDbFolder());
        InitDbRegistry(std::make_unique<dbtest::RecordingSink>());
        GetUserSettings().UserDbDir.clear();
    }
    void TearDown() override
    {
        FreeDbRegistry();
        dbtest::ClearTestFolders();
    }
    QTemporaryDir dir;

private:
    bool m_makeDbFolder;
};

} // namespace dbdialogtest
