#pragma once

#include <QString>

namespace platform {

// A new random GUID as lower-case hexadecimal digits with hyphens and no braces
// ("0f8fad5b-d9cb-469f-a165-70867728950e").
QString NewGuidText();

} // namespace platform
