/*
 * Turns a label's numbers into text, chooses which generated-label layer to show, sizes a new band
 * and reads typed speeds and bearing names. Each function depends only on its arguments, fixed
 * tables and translated texts, so no call order matters.
 */
#include "graph_windows/SpecLabelRules.h"

#include "common/NumberText.h"
#include "graph_windows/GraphWnd.h"

#include <cmath>

QString SpecLabelText(double x, const QString& xUnit, double y, const QString& yUnit)
{
    return FormatNumber(x, 4) + QLatin1Char(' ') + xUnit + QStringLiteral("; \r\n") + FormatNumber(y, 4) +
           QLatin1Char(' ') + yUnit;
}

int SpecChosenLabelLayer(int chosen, int current) { return chosen == current || chosen < 2 ? 0 : chosen; }

int SpecNextLabelLayer(int current, const std::function<bool(int layer)>& hasLabels)
{
    static const int kCycle[] = {0, 2, 3, 4, 5, 6};
    constexpr int kCount = int(sizeof(kCycle) / sizeof(kCycle[0]));
    int at = 0;
    for (int i = 0; i < kCount; ++i) {
        if (kCycle[i] == current)
            at = i;
    }
    // Starting one past the current layer and stopping before a full round keeps the current layer
    // out: from 5 the order tried is 6, 0, 2, 3, 4. A layer missing from the cycle counts as 0.
    for (int step = 1; step < kCount; ++step) {
        const int layer = kCycle[(at + step) % kCount];
        if (hasLabels && hasLabels(layer))
            return layer;
    }
    return -1;
}

double SpecNewBandHalfWidth(double min, double max)
{
    static const double kSteps[] = {1.0, 2.5, 5.0};
    // A visible span of 800 gives 40, so the half width becomes 50. A reversed range works too.
    return NextNiceValue(kSteps, 3, std::fabs(max - min) * 0.05);
}

QString SpecNoSpeedText() { return GraphWndText("Common", "None", "< None >"); }

bool SpecParseEnteredSpeed(const QString& text, bool& none, double& speed)
{
    none = false;
    speed = 0.0;
    const QString typed = text.trimmed();
    if (typed == SpecNoSpeedText() || typed == QStringLiteral("< None >")) {
        none = true;
        return true;
    }
    double value = 0.0;
    // On failure none stays false and speed 0.
    if (typed.isEmpty() || !TryParseDouble(typed, value) || !std::isfinite(value) || !(value > 0.0))
        return false;
    speed = value;
    return true;
}

QString SpecUserTextOfGenerated(const QString& text, bool bearing, const QString& bearingName)
{
    // An empty bearing name counts as contained, so the text stays as it is.
    if (bearing && !text.contains(bearingName))
        return bearingName + QStringLiteral(", ") + text;
    return text;
}
