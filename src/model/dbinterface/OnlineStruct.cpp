/*
 * Binds each field of a unit's parameter record to a named element for the ISDStructure base, with
 * the cell id list converted by its own pair of functions.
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

bool CellsFromText(const QString& value, void* field, int)
{
    auto& cells = *static_cast<std::vector<int32_t>*>(field);
    // Parsing replaces the list. A bad part ends it with the ids before it kept, so "3;x;5"
    // returns false and leaves just 3.
    cells.clear();
    // Empty parts are skipped: "" gives an empty list and "3;;5;" gives 3 and 5.
    for (const QString& part : value.split(u';', Qt::SkipEmptyParts)) {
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
    AddText(QStringLiteral("GUID"), GUID);
    AddText(QStringLiteral("Name"), Name);
    AddText(QStringLiteral("NetId"), NetId);
    AddText(QStringLiteral("Comment"), Comment);
    Cells.clear();
    // Both converters cast the untyped pointer back to a vector of int32_t, so they may be bound
    // to a field of exactly that type and no other.
    AddMember(QStringLiteral("Cells"), &Cells, 0, CellsToText, CellsFromText);
    AddInt(QStringLiteral("Type"), Type, 0);
    AddText(QStringLiteral("TypeParams"), TypeParams);
    AddInt(QStringLiteral("Enable"), Enable, 1);
}
