#pragma once

// A plant database file in a temporary folder with helpers that add saved
// branches and cells, for the tests of the plant tree.

#include "support/DbTestSupport.h"

#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "settings/UserGlobalSettings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

class PlantFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // A new file each time, for tests that start over for each case.
        path = dir.filePath(QStringLiteral("plant%1.wqd").arg(++files));
        db = CreateDb();
        ASSERT_TRUE(dbtest::CreateAndOpen(*db, path));
        db->Route_Format = 1;
        auto* root = new CBranch(db.get(), nullptr, kBranchPlain);
        root->Name = QStringLiteral("Plant");
        // Saving the first root makes it the database's tree root.
        ASSERT_TRUE(root->SaveToDb());
        ASSERT_EQ(db->TreeRoot.Get(), root);
        savedSettings = Settings();
    }
    void TearDown() override
    {
        Settings().DisplayTreeIcons = savedSettings.DisplayTreeIcons;
        Settings().DisplayTreeExtInfo = savedSettings.DisplayTreeExtInfo;
        Settings().MaxTreeIcoSize = savedSettings.MaxTreeIcoSize;
        Settings().AutoSwitchRibbTab = savedSettings.AutoSwitchRibbTab;
        if (db) {
            db->FreeTree();
            db->Close();
        }
    }

    virtual std::unique_ptr<DB_SQLite> CreateDb()
    {
        return std::make_unique<DB_SQLite>(QStringLiteral("plant"), &sink);
    }
    static cUserGlobalSettings& Settings() { return GetUserSettings(); }
    CBranch* Root() const { return db->TreeRoot.Get(); }

    CBranch* AddBranch(I_DB_TreeItem* parent, int type, const QString& name)
    {
        auto* branch = new CBranch(db.get(), parent, type);
        branch->Name = name;
        parent->AddChild(branch);
        EXPECT_TRUE(branch->SaveToDb()) << name.toStdString();
        return branch;
    }
    CDataCell* AddCell(I_DB_TreeItem* parent, int kind, const QString& name)
    {
        CDataCell* cell = CreateDataCell(kind, db.get(), parent);
        EXPECT_NE(cell, nullptr) << kind;
        if (!cell)
            return nullptr;
        cell->Name = name;
        parent->AddChild(cell);
        EXPECT_TRUE(cell->SaveToDb()) << name.toStdString();
        return cell;
    }

    struct SavedSettings
    {
        int DisplayTreeIcons = 1;
        int DisplayTreeExtInfo = 0;
        int MaxTreeIcoSize = 128;
        int AutoSwitchRibbTab = 0;
        SavedSettings& operator=(const cUserGlobalSettings& s)
        {
            DisplayTreeIcons = s.DisplayTreeIcons;
            DisplayTreeExtInfo = s.DisplayTreeExtInfo;
            MaxTreeIcoSize = s.MaxTreeIcoSize;
            AutoSwitchRibbTab = s.AutoSwitchRibbTab;
            return *this;
        }
    };

    QTemporaryDir dir;
    int files = 0;
    QString path;
    dbtest::RecordingSink sink;
    std::unique_ptr<DB_SQLite> db;
    SavedSettings savedSettings;
};
