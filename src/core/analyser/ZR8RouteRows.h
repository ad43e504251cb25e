#pragma once

#include <QString>

#include <cstdint>

class CZR8RouteItem;

namespace k6200 {
class MeasItem;
}

// The rules of a row of the route tree window, without a window.

// The measured result of a measurement (level 3) whose data state says known and
// measured: "  ( <date time> <v1>[, <v2>] [<unit>] )", values with 5 significant
// digits; empty otherwise.
QString ZR8ResultText(const k6200::MeasItem& definition);

// Text colour (0xRRGGBB): white for a selected row, black for a node with
// measured data, grey otherwise.
uint32_t ZR8RowTextColour(bool selected, bool hasData);

// Where the result text starts: x 200 when the name ends left of it, else 10
// pixels after the name.
int ZR8ResultTextX(int rowLeft, int nameWidth);
