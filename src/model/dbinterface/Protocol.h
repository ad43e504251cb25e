#pragma once

#include "common/SDStructure.h"

#include <QString>

#include <cstdint>

// A page template: the saved layout of a database window's graph pages, stored
// as its text form in Tbl_TabTempl.Params. The database object owns the stored
// templates (I_Db::TabTemplates). The pages themselves belong to the workspace;
// here their element "Tabs" is kept as the text of its page records, so a
// template read and written again keeps them as they were.
class Protocol : public ISDStructure
{
public:
    Protocol();
    ~Protocol() override;

    // Outside the text form: the row id (below 1 while not stored) and the name.
    int32_t ID = 0;
    QString Name;

    QString Tabs; // the page records, each its whole text form

protected:
    void DeclareMembers() override;
};
