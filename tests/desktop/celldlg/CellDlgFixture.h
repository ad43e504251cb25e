#pragma once

// A plant database file in a temporary folder with a machine, points of each
// type and helpers that add saved cells, for the tests of the data-cell dialog.

#include "support/DbTestSupport.h"

#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

class CellDlgFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("cells.wqd"));
        db = std::make_unique<DB_SQLite>(QStringLiteral("cells"), &sink);
        ASSERT_TRUE(dbtest::CreateAndOpen(*db, path));
        db->Route_Format = 1;
        auto* root = new CBranch(db.get(), nullptr, kBranchPlain);
        root->Name = QStringLiteral("Plant");
        ASSERT_TRUE(root->SaveToDb());
        // The default templates of a new database: ids 1 to 15.
        for (int preset : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1})
            ASSERT_TRUE(db->CreateDefaultSubType(preset));
        machine = AddBranch(root, kBranchMachine, QStringLiteral("Pump"));
        point1D = AddBranch(machine, kBranchMeasPoint1D, QStringLiteral("P1"));
        point2D = AddBranch(machine, kBranchMeasPoint2D, QStringLiteral("P2"));
        point3D = AddBranch(machine, kBranchMeasPoint3D, QStringLiteral("P3"));
    }
    void TearDown() override
    {
        if (db) {
            db->FreeTree();
            db->Close();
        }
    }

    CBranch* AddBranch(I_DB_TreeItem* parent, int type, const QString& name)
    {
        auto* branch = new CBranch(db.get(), parent, type);
        branch->Name = name;
        parent->AddChild(branch);
        EXPECT_TRUE(branch->SaveToDb()) << name.toStdString();
        return branch;
    }
    // A saved cell of the kind; saved = false leaves it new (id -1, not linked).
    CDataCell* AddCell(I_DB_TreeItem* parent, int kind, const QString& name, bool saved = true)
    {
        CDataCell* cell = CreateDataCell(kind, db.get(), parent);
        EXPECT_NE(cell, nullptr) << kind;
        if (!cell)
            return nullptr;
        cell->Name = name;
        parent->AddChild(cell);
        if (saved) {
            EXPECT_TRUE(cell->SaveToDb()) << name.toStdString();
        }
        return cell;
    }
    // The stored measurement conditions of a cell row, as bytes.
    QByteArray StoredConditions(const CDataCell* cell) const
    {
        CellMeasDef def;
        EXPECT_TRUE(cell->GetMeasConditions(def));
        return def.ToBytes();
    }

    QTemporaryDir dir;
    QString path;
    dbtest::RecordingSink sink;
    std::unique_ptr<DB_SQLite> db;
    CBranch* machine = nullptr;
    CBranch* point1D = nullptr;
    CBranch* point2D = nullptr;
    CBranch* point3D = nullptr;
};
