#pragma once

#include <QFont>

namespace testsupport {

// Liberation Sans Regular (Debian fonts-liberation2) at the pixel size: the one
// face the drawing and measuring tests count pixels with. Found through
// fontconfig and added to Qt once; when fontconfig has no such face the calling
// test fails, naming the package, instead of measuring some fallback face.
QFont PinnedFont(int pixelSize);

} // namespace testsupport
