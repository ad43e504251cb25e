#pragma once

#include "model/BandXml.h"
#include "common/SDStructure.h"

#include <QString>

#include <cstdint>

// Parameter records of branches and data cells, stored as text in Tbl_Tree
// (Groups, XmlParams), Tbl_Cell (XmlParams) and Tbl_Cell_Bin (XmlInfo). The
// bands are in BandXml.h. Member names, order and defaults are the stored form
// and must not change; a member missing from a stored text keeps its default.

// A named group of measuring points of a branch.
class GroupXml final : public ISDStructure
{
public:
    GroupXml();

    QString GroupName;
    // Database IDs of the measuring points (branches of types 3 to 5), in user order.
    ISDItemVect<SDS_INT> MPoints;

protected:
    void DeclareMembers() override;
};

// The point groups defined on a branch (Tbl_Tree.Groups).
class GroupsXml final : public ISDStructure
{
public:
    GroupsXml();

    ISDItemVect<GroupXml> GroupVect;

protected:
    void DeclareMembers() override;
};

// Parameters of a branch (Tbl_Tree.XmlParams).
class XmlTreeParams final : public ISDStructure
{
public:
    XmlTreeParams();

    QString OnlineInstrument_GUID; // online unit the branch is assigned to; empty: none
    int32_t EnableInOnline;        // 1: takes part in online data collection

protected:
    void DeclareMembers() override;
};

// The 4-20 mA current-loop output of a data cell on an online unit. The
// measured values are in the cell's unit; the currents in mA.
class XmlLoop final : public ISDStructure
{
public:
    XmlLoop();

    QString Name;
    int32_t LoopNumber;  // output number on the unit; -1: none
    double Val_4ma;      // value sent as 4 mA; the online page keeps it not above Val_20ma
    double Val_20ma;     // value sent as 20 mA
    double Val_Lower;    // current below the range
    double Val_Higher;   // current above the range
    double Val_OverLoad; // current on signal overload
    double Val_ICP;      // current for the ICP state of the sensor input

protected:
    void DeclareMembers() override;
};

// The relay output of a data cell on an online unit.
class XmlRelay final : public ISDStructure
{
public:
    XmlRelay();

    QString Name;
    int32_t RelayNumber;   // relay number on the unit; -1: none
    double Val;            // activation value, in the cell's unit
    int32_t LowerState;    // the "Lower value" choice, 1 or 0
    int32_t Latch;         // 1: the relay latches
    int32_t sec_ToAlarm;   // activation delay, s
    int32_t sec_ToDealarm; // de-activation delay, s

protected:
    void DeclareMembers() override;
};

// Parameters of a data cell (Tbl_Cell.XmlParams). The confirmation times are
// time values (ms since 2000-01-01 local); 0 means never confirmed.
class XmlCellParams final : public ISDStructure
{
public:
    XmlCellParams();

    double ConfirmDtTm;
    double ConfirmDtTm_Bckp; // the confirmation time the last one replaced
    int32_t EnableInOnline;  // 1: takes part in online data collection
    XmlLoop Loop;
    XmlRelay Relay;

protected:
    void DeclareMembers() override;
};

// Description of one stored image of an image cell (Tbl_Cell_Bin.XmlInfo).
class ImgInfoXml final : public ISDStructure
{
public:
    ImgInfoXml();

    QString name;
    int32_t width;  // pixels; -1: not given
    int32_t height; // pixels; -1: not given

protected:
    void DeclareMembers() override;
};
