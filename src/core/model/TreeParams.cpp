/*
 * Declares which members of each parameter record belong to its stored form, under which name and
 * with which default. Each constructor passes its type name to ISDStructure and then calls
 * DeclareMembers, whose Add calls run in the stored order. Records nest: a GroupsXml lists
 * GroupXml entries, and XmlCellParams contains a loop and a relay.
 */
#include "model/TreeParams.h"

GroupXml::GroupXml() : ISDStructure(QStringLiteral("GroupXml"))
{
    // Called here because a virtual call made while the ISDStructure constructor runs cannot reach
    // this override.
    DeclareMembers();
}

void GroupXml::DeclareMembers()
{
    AddText("GroupName", GroupName);
    AddList("MPoints", MPoints);
}

GroupsXml::GroupsXml() : ISDStructure(QStringLiteral("GroupsXml"))
{
    DeclareMembers();
}

void GroupsXml::DeclareMembers()
{
    AddList("GroupVect", GroupVect);
}

XmlTreeParams::XmlTreeParams() : ISDStructure(QStringLiteral("XmlTreeParams"))
{
    DeclareMembers();
}

void XmlTreeParams::DeclareMembers()
{
    AddText("OnlineInstrument_GUID", OnlineInstrument_GUID);
    // The class definition gives numeric members no initializer; the third argument states the
    // default.
    AddInt("EnableInOnline", EnableInOnline, 1);
}

XmlLoop::XmlLoop() : ISDStructure(QStringLiteral("XmlLoop"))
{
    DeclareMembers();
}

void XmlLoop::DeclareMembers()
{
    AddText("Name", Name);
    AddInt("LoopNumber", LoopNumber, -1);
    AddDouble("Val_4ma", Val_4ma, 0.0);
    AddDouble("Val_20ma", Val_20ma, 10.0);
    // This default equals the bottom of the 4-20 mA range, while 22, 24 and 3.5 below lie outside
    // it and so differ from any in-range current.
    AddDouble("Val_Lower", Val_Lower, 4.0);
    AddDouble("Val_Higher", Val_Higher, 22.0);
    AddDouble("Val_OverLoad", Val_OverLoad, 24.0);
    AddDouble("Val_ICP", Val_ICP, 3.5);
}

XmlRelay::XmlRelay() : ISDStructure(QStringLiteral("XmlRelay"))
{
    DeclareMembers();
}

void XmlRelay::DeclareMembers()
{
    AddText("Name", Name);
    AddInt("RelayNumber", RelayNumber, -1);
    AddDouble("Val", Val, 1.0);
    AddInt("LowerState", LowerState, 1);
    AddInt("Latch", Latch, 0);
    AddInt("sec_ToAlarm", sec_ToAlarm, 0);
    AddInt("sec_ToDealarm", sec_ToDealarm, 0);
}

XmlCellParams::XmlCellParams() : ISDStructure(QStringLiteral("XmlCellParams"))
{
    DeclareMembers();
}

// Loop and Relay are constructed with their own defaults before this runs.
void XmlCellParams::DeclareMembers()
{
    AddDouble("ConfirmDtTm", ConfirmDtTm, 0.0);
    AddDouble("ConfirmDtTm_Bckp", ConfirmDtTm_Bckp, 0.0);
    AddInt("EnableInOnline", EnableInOnline, 1);
    AddRecord("Loop", Loop);
    AddRecord("Relay", Relay);
}

ImgInfoXml::ImgInfoXml() : ISDStructure(QStringLiteral("ImgInfoXml"))
{
    DeclareMembers();
}

void ImgInfoXml::DeclareMembers()
{
    AddText("name", name);
    AddInt("width", width, -1);
    AddInt("height", height, -1);
}
