#pragma once

// A small plant for the route tests: Site\Pump with a one-channel point P1 and a
// three-channel point P3, a group G of the points Q1 and Q2, a cell directly
// under the machine and one in a plain folder below it; a stopped machine; a
// folder without machine.

#include "analyser/k6200/StrZR8Instr.h"
#include "model/Branch.h"
#include "model/CellMeasDef.h"
#include "model/DataCellFactory.h"
#include "model/TreeParams.h"
#include "model/dbinterface/CellItemRec.h"

#include <memory>

namespace routetest {

template <class Db>
struct Plant
{
    explicit Plant(Db& database) : db(database)
    {
        root = std::make_unique<CBranch>(&db, nullptr, kBranchPlain);
        root->Name = QStringLiteral("Site");
        root->ID = 1;
        pump = Branch(root.get(), kBranchMachine, "Pump", 2, 1);
        p1 = Branch(pump, kBranchMeasPoint1D, "P1", 3, 2);
        p3 = Branch(pump, kBranchMeasPoint3D, "P3", 4, 3);
        q1 = Branch(pump, kBranchMeasPoint1D, "Q1", 5, 4);
        q2 = Branch(pump, kBranchMeasPoint1D, "Q2", 6, 5);
        folder = Branch(pump, kBranchPlain, "Aux", 7, 6);
        stopped = Branch(root.get(), kBranchMachine, "Fan", 8, 2);
        stopped->Running = 0;
        fanPoint = Branch(stopped, kBranchMeasPoint1D, "F1", 9, 1);
        loose = Branch(root.get(), kBranchPlain, "Store", 10, 3);

        pump->Groups = std::make_unique<GroupsXml>();
        GroupXml* group = pump->Groups->GroupVect.AddNew();
        group->GroupName = QStringLiteral("G");
        group->MPoints.Add(new SDS_INT(5));
        group->MPoints.Add(new SDS_INT(6));
    }
    CBranch* Branch(I_DB_TreeItem* parent, int type, const char* name, int id, int sortId)
    {
        auto* b = new CBranch(&db, parent, type);
        b->Name = QString::fromLatin1(name);
        b->ID = id;
        b->SortId = sortId;
        parent->AddChild(b);
        return b;
    }
    CDataCell* Cell(I_DB_TreeItem* parent, int kind, const char* name, int id, int sortId = 1)
    {
        CDataCell* cell = nullptr;
        if (kind == DCK_BinInput || kind == DCK_SpeedProc) {
            CellItemRec row;
            row.DataType = kind;
            cell = CreateDataCellFromRow(&db, row);
            cell->Parent = parent;
        } else {
            cell = CreateDataCell(kind, &db, parent);
        }
        cell->Name = QString::fromLatin1(name);
        cell->ID = id;
        cell->SortId = sortId;
        parent->AddChild(cell);
        return cell;
    }
    // A sensor of the catalogue's kind in placement n with the channel.
    static void Sensor(CBranch* point, int n, int channel, double k)
    {
        TreeSensorRec* p = point->Sensors.GetPos(n);
        p->SensorId = kSensorIdUser;
        p->Channel = channel;
        p->Sensor.K = k;
    }

    Db& db;
    std::unique_ptr<CBranch> root;
    CBranch *pump, *p1, *p3, *q1, *q2, *folder, *stopped, *fanPoint, *loose;
};

} // namespace routetest
