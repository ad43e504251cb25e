/*
 * Takes the column values of a branch or a cell out of the item in memory in one constructor call,
 * so that a back end only has to bind finished members. Some records are cloned and owned here,
 * others are borrowed through raw pointers, so the item has to outlive the object and keep those
 * records in place while the values are in use. No record pointer is null once a constructor is
 * done.
 */
#pragma once

#include "model/BandXml.h"
#include "model/CellMeasDef.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/Labels.h"
#include "model/LimitsPack.h"
#include "model/TreeParams.h"
#include "model/dbinterface/SubTypeRec.h"
#include "common/TimeValue.h"

#include <QString>

#include <cstdint>
#include <memory>

// The values of one Tbl_Tree or Tbl_Cell row as every back end writes them, taken
// from the item's own accessors; records missing in memory are written empty.
// Values of a branch row; the records live as long as the object.
struct BranchValues
{
    // A branch without a parent gets Parent 0 and SortId 0, whatever SortId it holds: under parent
    // 7 with SortId 3 the row gets 7 and 3, as a root 0 and 0.
    explicit BranchValues(const CBranch& branch, const DbTimestamp& now)
        : Name(branch.Name),
          Parent(branch.Parent ? branch.Parent->ID : 0),
          SortId(branch.Parent ? branch.SortId : 0),
          Type(branch.Type),
          IcoId(branch.IcoId),
          Stopped(branch.Running ? 0 : 1),
          Speed_Hz(branch.Speed_Hz),
          Speed_Factor(branch.Speed_Factor),
          Tacho_Factor(branch.Tacho_Factor),
          Bands(branch.CloneBands()),
          IgnrInhBands(branch.GetIgnoredInheritedBands()),
          Modified(now)
    {
        // A null clone is replaced by an empty record, so a writer can dereference Bands
        // unchecked.
        if (!Bands)
            Bands = std::make_unique<BandsXml>();
        if (!branch.Groups)
            m_emptyGroups = std::make_unique<GroupsXml>();
        if (!branch.Params)
            m_emptyParams = std::make_unique<XmlTreeParams>();
        Groups = branch.Groups ? branch.Groups.get() : m_emptyGroups.get();
        Params = branch.Params ? branch.Params.get() : m_emptyParams.get();
    }

    QString Name;
    std::int32_t Parent;
    std::int32_t SortId;
    std::int32_t Type;
    std::int32_t IcoId;
    std::int32_t Stopped;
    double Speed_Hz;
    double Speed_Factor;
    double Tacho_Factor;
    std::unique_ptr<BandsXml> Bands;
    QString IgnrInhBands;
    // Not owned: points into the branch or at m_emptyGroups.
    const GroupsXml* Groups = nullptr;
    const XmlTreeParams* Params = nullptr;
    DbTimestamp Modified;

private:
    // Owns the empty record that Groups points at when the branch has none; null otherwise.
    std::unique_ptr<GroupsXml> m_emptyGroups;
    std::unique_ptr<XmlTreeParams> m_emptyParams;
};

// Values of a cell row, in the column order of the INSERT and UPDATE below.
struct CellValues
{
    // With insert true the row starts with DbFlags 0; an update writes the cell's own flags.
    // Unlike a branch, a cell without a parent keeps its SortId.
    CellValues(const CDataCell& cell, bool insert, const DbTimestamp& now)
        : Name(cell.Name),
          Parent(cell.Parent ? cell.Parent->ID : 0),
          DataType(cell.GetKind()),
          SortId(cell.SortId),
          SubType(cell.SubType),
          DbFlags(insert ? 0 : cell.DbFlags),
          LastMeasured(SystemTimeToTimestamp(cell.LastMeasured)),
          IntervalType(cell.IntervalType),
          Interval(cell.Interval),
          ToRoute(cell.ToRoute),
          RouteEntry(cell.RouteEntry),
          MaxSeverityId(cell.GetSeverityId()),
          UserLabels(cell.CloneLabels()),
          Bands(cell.CloneBands()),
          Limits(std::make_unique<LimPackVect>()),
          IgnrInhBands(cell.GetIgnoredInheritedBands()),
          Modified(now)
    {
        // The kind is put in before the cell fills in its conditions; DataType can be used here
        // because members are initialised before the body runs.
        CellMeasDef def;
        def.kind = DataType;
        cell.GetMeasConditions(def);
        def.WriteTo(MeasConditions.data());
        if (!UserLabels)
            UserLabels = std::make_unique<Labels>();
        if (!Bands)
            Bands = std::make_unique<BandsXml>();
        // The limits are copied into a pack owned here; a cell without limits leaves that pack
        // empty.
        if (cell.Limits)
            cell.Limits->CopyTo(Limits.get());
        if (!cell.Params)
            m_emptyParams = std::make_unique<XmlCellParams>();
        Params = cell.Params ? cell.Params.get() : m_emptyParams.get();
    }

    QString Name;
    std::int32_t Parent;
    std::int32_t DataType;
    std::int32_t SortId;
    std::int32_t SubType;
    MeasConditionsBlock MeasConditions{};
    std::int32_t DbFlags;
    DbTimestamp LastMeasured;
    std::int32_t IntervalType;
    std::int32_t Interval;
    std::int32_t ToRoute;
    std::int32_t RouteEntry;
    std::int32_t MaxSeverityId;
    std::unique_ptr<Labels> UserLabels;
    std::unique_ptr<BandsXml> Bands;
    std::unique_ptr<LimPackVect> Limits;
    QString IgnrInhBands;
    // Not owned: the cell's record or m_emptyParams.
    const XmlCellParams* Params = nullptr;
    DbTimestamp Modified;

private:
    std::unique_ptr<XmlCellParams> m_emptyParams;
};

