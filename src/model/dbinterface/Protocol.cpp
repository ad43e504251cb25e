#include "model/dbinterface/Protocol.h"

namespace {

// The page records are nested records, written and read without escaping.
QString RawToText(const void* field, int) { return *static_cast<const QString*>(field); }

bool RawFromText(QStringView value, void* field, int)
{
    *static_cast<QString*>(field) = value.toString();
    return true;
}

} // namespace

Protocol::Protocol() : ISDStructure(QStringLiteral("Protocol")) { DeclareMembers(); }

Protocol::~Protocol() = default;

void Protocol::DeclareMembers()
{
    AddMember(QStringLiteral("Tabs"), &Tabs, 0, &RawToText, &RawFromText);
}
