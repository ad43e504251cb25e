/*
 * Registers only the page list; ID and Name are not declared here.
 */
#include "model/dbinterface/Protocol.h"

Protocol::Protocol() : ISDStructure(QStringLiteral("Protocol")) { DeclareMembers(); }

Protocol::~Protocol() = default;

void Protocol::DeclareMembers() { AddList(QStringLiteral("Tabs"), Tabs); }
