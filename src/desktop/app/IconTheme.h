#pragma once

#include <QIcon>
#include <QString>

// The pictures of the ribbon: each tab has one strip of images, and an image
// index of an element picks from its tab's strip. The pictures are icons of the
// Breeze theme, named here in one table per tab.

// Puts the icon folders of the XDG data folders on Qt's search path and
// selects the theme (the offscreen platform does neither by itself).
void SetUpIconTheme();

// The theme name for an image of a tab's strip (tab 0 Tree ... 6 Help);
// empty for -1 and indexes without a picture.
QString RibbonIconName(int tab, int imageIndex);
// The icon, or a null icon when the theme lacks it (the element then shows
// its text only).
QIcon RibbonIcon(int tab, int imageIndex);
// The program's own icon (window and about window).
QIcon ApplicationIcon();
