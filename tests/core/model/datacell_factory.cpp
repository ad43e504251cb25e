#include "model/dbinterface/CellItemRec.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"

#include "support/FakeDb.h"

#include <gtest/gtest.h>

#include <memory>

// Every kind id makes a cell of its own class from a stored row; a new cell can
// be made of every kind but the two that only units and collectors create.
TEST(DataCellFactory, EveryKindHasItsClass)
{
    FakeDb db;
    CBranch root(&db, nullptr, 1);
    for (int kind = 1; kind <= 20; ++kind) {
        CellItemRec row;
        row.ID = 100 + kind;
        row.DataType = kind;
        row.Name = QStringLiteral("cell %1").arg(kind);
        std::unique_ptr<CDataCell> fromRow(CreateDataCellFromRow(&db, row));
        ASSERT_NE(fromRow, nullptr) << "kind " << kind;
        EXPECT_EQ(fromRow->GetKind(), kind);
        EXPECT_EQ(fromRow->GetName(), row.Name);

        std::unique_ptr<CDataCell> fresh(CreateDataCell(kind, &db, &root));
        if (kind == DCK_SpeedProc || kind == DCK_BinInput) {
            EXPECT_EQ(fresh, nullptr) << "kind " << kind;
            continue;
        }
        ASSERT_NE(fresh, nullptr) << "kind " << kind;
        EXPECT_EQ(fresh->GetKind(), kind);
    }
}

TEST(DataCellFactory, UnknownKindsMakeNoCell)
{
    FakeDb db;
    for (int kind : {-1, 0, 21, 1000}) {
        CellItemRec row;
        row.DataType = kind;
        EXPECT_EQ(CreateDataCellFromRow(&db, row), nullptr) << kind;
        EXPECT_EQ(CreateDataCell(kind, &db, nullptr), nullptr) << kind;
    }
}
