#pragma once

#include "common/SDStructure.h"

#include <QString>

#include <cstdint>

// The saved layout of graph pages, stored as the text form of a Protocol in
// Tbl_TabTempl.Params and read by other installations: element names, order,
// defaults and number forms must stay as they are.

// One window of a saved page: its place in percent of the page rectangle,
// its kind and its content.
class ProtocolItem : public ISDStructure
{
public:
    // Values of Type.
    static constexpr int32_t kText = 0;
    static constexpr int32_t kTime = 1;
    static constexpr int32_t kImage = 2;
    static constexpr int32_t kGraph = 3;
    static constexpr int32_t kMissed = 7;
    static constexpr int32_t kLastMeas = 8;
    static constexpr int32_t kStats = 9;
    static constexpr int32_t kPlainText = 10;
    // Bit of Flags: the picture of an image box keeps its aspect ratio.
    static constexpr int32_t kFlagKeepRatio = 0x1;

    ProtocolItem() : ISDStructure(QStringLiteral("ProtocolItem")) { DeclareMembers(); }

    void Reset() { text.clear(); }

    double x = 0.0; // left, percent of the page width
    double y = 0.0; // top, percent of the page height
    double w = 10.0;
    double h = 5.0;
    int32_t Type = 0;
    int32_t Flags = 0;
    QString text; // RTF, a time record, an image name or a graph's GraphParams

protected:
    void DeclareMembers() override
    {
        AddDouble(QStringLiteral("x"), x);
        AddDouble(QStringLiteral("y"), y);
        AddDouble(QStringLiteral("w"), w, 10.0);
        AddDouble(QStringLiteral("h"), h, 5.0);
        AddInt(QStringLiteral("Type"), Type);
        AddInt(QStringLiteral("Flags"), Flags);
        AddText(QStringLiteral("text"), text);
    }
};

// One saved page: name, items in stacking order (first = bottom), format and
// number of sheets.
class ProtocolTab : public ISDStructure
{
public:
    // Values of TabType.
    static constexpr int32_t kFree = 1;
    static constexpr int32_t kA4 = 2;
    static constexpr int32_t kA5 = 3;
    static constexpr int32_t kLetter = 4;
    static constexpr int32_t kLegal = 5;
    // Values of ProtocolType.
    static constexpr int32_t kStoredPage = 1;
    static constexpr int32_t kTemplate = 2;

    ProtocolTab() : ISDStructure(QStringLiteral("ProtocolTab")) { DeclareMembers(); }

    void Reset() { Name.clear(); }
    bool IsTemplate() const { return ProtocolType == kTemplate; }

    QString Name;
    ISDItemVect<ProtocolItem> Items;
    int32_t TabType = kA4;
    int32_t ProtocolType = kStoredPage;
    int32_t PagesNo = 1;

protected:
    void DeclareMembers() override
    {
        AddText(QStringLiteral("Name"), Name);
        AddList(QStringLiteral("Items"), Items);
        AddInt(QStringLiteral("TabType"), TabType, kA4);
        AddInt(QStringLiteral("ProtocolType"), ProtocolType, kStoredPage);
        AddInt(QStringLiteral("PagesNo"), PagesNo, 1);
    }
};

// A saved set of pages: one row of Tbl_TabTempl (a stored page or a page
// template). The database object owns the rows it read (I_Db::TabTemplates).
class Protocol : public ISDStructure
{
public:
    Protocol();
    ~Protocol() override;

    void Reset()
    {
        ID = 0;
        Name.clear();
    }
    // The first page, or null when the record holds none.
    ProtocolTab* GetFirstTab() const { return Tabs.GetAt(0); }

    // Outside the text form: the row id (below 1 while not stored) and the name.
    int32_t ID = 0;
    QString Name;

    ISDItemVect<ProtocolTab> Tabs; // the system writes exactly one

protected:
    void DeclareMembers() override;
};
