/*
 * Turns a random QUuid into lower-case text without braces.
 */
#include "platform/Guid.h"

#include <QUuid>

namespace platform {

QString NewGuidText()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

} // namespace platform
