/*
 * Ties the fields of OnlineStruct to the keys of its text form, and gives the cell list, which is
 * neither text nor int, its own pair of converters.
 */
#include "model/dbinterface/OnlineStruct.h"

#include <QStringList>

namespace {

// The cell list as decimal numbers separated by ';'.
QString CellsToText(const void* field, int)
{
    const auto& cells = *static_cast<const std::vector<int32_t>*>(field);
    QStringList parts;
    for (int32_t id : cells)
        parts << QString::number(id);
    return parts.join(u';');
}

// Blanks around a number and empty parts are accepted ("12; 7;;" gives 12 and 7). The first part
// that is no int32 ends it with false, leaving the ids before it in the list.
bool CellsFromText(QStringView value, void* field, int)
{
    auto& cells = *static_cast<std::vector<int32_t>*>(field);
    cells.clear();
    for (QStringView part : value.split(u';', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int32_t id = part.trimmed().toInt(&ok);
        if (!ok)
            return false;
        cells.push_back(id);
    }
    return true;
}

} // namespace

OnlineStruct::OnlineStruct() : ISDStructure(QStringLiteral("OnlineStruct")) { DeclareMembers(); }

void OnlineStruct::DeclareMembers()
{
    AddText("GUID", GUID);
    AddText("Name", Name);
    AddText("NetId", NetId);
    AddText("Comment", Comment);
    Cells.clear();
    AddMember("Cells", &Cells, 0, CellsToText, CellsFromText);
    AddInt("Type", Type, 0);
    AddText("TypeParams", TypeParams);
    AddInt("Enable", Enable, 1);
}
