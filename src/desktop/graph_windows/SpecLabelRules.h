#pragma once

#include <QString>

#include <functional>

// The widget-free rules of the spectrum window's label, band and speed
// commands.

// The text of a label at (x, y): both with 4 significant digits and their unit
// symbols, "; " and a line break between.
QString SpecLabelText(double x, const QString& xUnit, double y, const QString& yUnit);

// The generated-label layer chosen from the Labels submenu: the ticked layer
// again (or a value below 2) switches them off (0).
int SpecChosenLabelLayer(int chosen, int current);

// "Labels > Change layer": the next layer after current in the cycle
// 0, 2, 3, 4, 5, 6 for which the line has generated labels (it answers
// true for 0 and 6); -1 when no other layer does ("No exist labels between would be to switch.").
int SpecNextLabelLayer(int current, const std::function<bool(int layer)>& hasLabels);

// "Add band": half of the new band's width, the next nice value (1, 2.5, 5)
// above 5 % of the visible x span; the band is centred on the middle of the
// visible range.
double SpecNewBandHalfWidth(double min, double max);

// "Enter speed": the typed text. "< None >" removes the speed (none set);
// otherwise a finite number above 0, else false ("Invalid value").
bool SpecParseEnteredSpeed(const QString& text, bool& none, double& speed);
QString SpecNoSpeedText();

// "Save as User" of a bearing label whose text lacks the bearing's name:
// the name, ", " and the text.
QString SpecUserTextOfGenerated(const QString& text, bool bearing, const QString& bearingName);
