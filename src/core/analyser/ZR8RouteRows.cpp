/*
 * Works out the result text, colour and text position of a route row from the definition's data
 * state and plain numbers, without touching the disc.
 */
#include "analyser/ZR8RouteRows.h"

#include "common/NumberText.h"
#include "common/TimeValue.h"
#include "common/Units.h"
#include "analyser/k6200/MeasItem.h"

namespace {

// The data state of the definition's measurement record: flags, the last
// record's time and its values.
constexpr int kFlags = k6200::MeasSetup::kState + 4;
constexpr int kTime = k6200::MeasSetup::kState + 5;
constexpr int kValue1 = k6200::MeasSetup::kState + 21;
constexpr int kValue2 = k6200::MeasSetup::kState + 29;
// The largest finite double marks a missing value, hence the "less than" tests.
constexpr double kNoValue = 1.7976931348623157e308;

} // namespace

QString ZR8ResultText(const k6200::MeasItem& definition)
{
    if (definition.GetLevel() != 3)
        return QString();
    const k6200::MeasSetup setup = definition.GetSetup();
    // Both bits are needed: 1 is known but empty, 3 is known and measured.
    if ((setup.U8(kFlags) & 3) != 3)
        return QString();
    QString text = QStringLiteral("  ( ") + FormatFileTime(TicksToFileTime(setup.U64(kTime))) + QLatin1Char(' ');
    const double v1 = setup.F64(kValue1);
    const double v2 = setup.F64(kValue2);
    if (v1 < kNoValue) {
        text += FormatNumber(v1, 5);
        // The second value is shown only behind a valid first one.
        if (v2 < kNoValue)
            text += QStringLiteral(", ") + FormatNumber(v2, 5);
        text += QLatin1Char(' ');
    }
    UnitDesc unit;
    if (definition.GetParams().GetUnit(unit))
        text += QLatin1Char('[') + GetUnitText(unit) + QStringLiteral("] ");
    return text + QLatin1Char(')');
}

uint32_t ZR8RowTextColour(bool selected, bool hasData)
{
    // Selection wins, with or without data.
    if (selected)
        return 0xFFFFFF;
    return hasData ? 0x000000 : 0x808080;
}

// Left 30 and width 100 end at 130, giving 200; width 180 ends at 210, giving 220.
int ZR8ResultTextX(int rowLeft, int nameWidth) { return rowLeft + nameWidth < 200 ? 200 : rowLeft + nameWidth + 10; }
