#pragma once

#include <QPalette>

// The visual looks of the Style button (command ids 206 to 219) as palettes on
// Qt's Fusion style. The chosen id is kept as "ApplicationLook" in the
// program's QSettings (company "Velko", application "PVX2014").
constexpr int kFirstLookId = 206;
constexpr int kLastLookId = 219;
constexpr int kDefaultLookId = 219;

bool IsLookId(int id);
// The palette of a look; ids outside the range give the default look's.
QPalette LookPalette(int id);
// The accent colour the ribbon paints its tab row and panel captions with.
QColor LookAccent(int id);

// The stored look, kDefaultLookId when none or an invalid one is stored.
int ReadApplicationLook();
void WriteApplicationLook(int id);
