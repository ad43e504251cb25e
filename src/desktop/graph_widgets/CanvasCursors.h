#pragma once

#include <QCursor>
#include <QImage>

// The canvases' own pointer pictures, drawn in code: 32 x 32 pixels, black
// outline on white, transparent elsewhere. Kinds as the canvas gives them:
// 2 open hand and 3 closed hand (hot spot 16, 9), 4 up-down move and 5
// left-right move (hot spot 15, 15). A null image for any other kind.
QImage CanvasCursorImage(int kind);
// The hot spot of CanvasCursorImage(kind); (0, 0) for any other kind.
QPoint CanvasCursorHotSpot(int kind);
// The cursor of a kind: ours for 2 to 5, the system cross for 6, else the arrow.
QCursor CanvasCursorOfKind(int kind);
