#pragma once

#include "common/SDStructure.h"

#include <cstdint>

// The database's info record, stored as text in the XmlInfo column of Tbl_Info.
class XmlDbInfoParams : public ISDStructure
{
public:
    XmlDbInfoParams() : ISDStructure(QStringLiteral("XmlDbInfoParams")) { DeclareMembers(); }

    int32_t IsOnlineDb = 0; // 1: an online database
    int32_t Translate = 0;  // kept and written as read

protected:
    void DeclareMembers() override
    {
        AddInt(QStringLiteral("IsOnlineDb"), IsOnlineDb, 0);
        AddInt(QStringLiteral("Translate"), Translate, 0);
    }
};
