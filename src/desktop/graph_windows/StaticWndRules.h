#pragma once

#include "calc/Scale.h"
#include "common/Units.h"

#include <QString>

#include <vector>

class CGraphMenu;
class IProviderTrend;
struct GraphRibbonEntry;

// The widget-free rules of the static-value trend window: scale groups, value
// and time scales, the window's time, label text and placement and the context
// menu as data. GraphWnd_Static only applies them.

// The groups of shown trends that share a display unit; each group holds its
// trends and their value scales (pointers into the window's scales).
class ScaleGroups
{
public:
    struct Group
    {
        std::vector<IProviderTrend*> trends;
        std::vector<CScale*> scales;
        UnitDesc unit;
    };

    ScaleGroups() = default;
    // Empty when the lists differ in length; null trends are skipped. Groups
    // follow the first appearance of their unit (UnitDesc::IsEqual).
    ScaleGroups(const std::vector<IProviderTrend*>& trends, const std::vector<CScale*>& scales,
                const std::vector<UnitDesc>& units);

    // Every scale of a group takes the group's widest range.
    void UnifyRanges();
    // Minimum, maximum and automatic flag of scale into every scale of the group.
    void SetGroupRange(int group, const CScale& scale);
    CScale* GetGroupScale(int group) const;
    IProviderTrend* GetGroupTrend(int group) const;
    int FindGroup(const IProviderTrend* trend) const;
    int Count() const { return int(m_groups.size()); }
    const std::vector<Group>& Groups() const { return m_groups; }

private:
    std::vector<Group> m_groups;
};

// What the scale stage knows of one shown trend.
struct StaticTrendRange
{
    bool hasPoints = false;
    CScale x; // time range
    CScale y; // value range
};

// The time axis: the union of the trends' time ranges; [0, 1] without one.
CScale StaticTimeRange(const std::vector<StaticTrendRange>& trends);

// The value axes (lower bound 0). scales is rebuilt (one [0, 1] automatic
// scale per trend) when its length differs. sameUnit: one range over all
// trends (the lower end 0 unless a value is negative), recomputed only when a
// scale is automatic or the list was rebuilt; else each automatic scale from
// its own trend with the lower end 0. Automatic flags are cleared. Nothing
// when no trend has a point.
void ComputeStaticValueScales(const std::vector<StaticTrendRange>& trends, bool sameUnit,
                              std::vector<CScale>& scales);
// The fixed value range: every scale [0, max], not automatic (rebuilt to
// count scales when the length differs).
void ApplyFixedValueScales(double max, int count, std::vector<CScale>& scales);
// The union of the value ranges, its maximum starting at 0, through
// ApplyRange with the lower end 0 (both automatic for a negative minimum when
// negativeAutomatic).
CScale StaticDataRange(const std::vector<StaticTrendRange>& trends, bool negativeAutomatic);

// GetTime: cursor off: the time scale's maximum; type 1: the cursor's time;
// other types: false.
bool StaticWindowTime(int cursorType, double cursorTime, const CScale& timeScale, double& time);
// A time clamped into [min, max].
double ClampToRange(double time, double min, double max);

// The proposed label text: date and time without milliseconds, "; ", CR LF,
// the value with 4 digits, a blank and the unit text.
QString StaticLabelText(double time, double value, const QString& unitText);
// Where a new label's text goes: 10 % of the value span below the top; the
// label's time moved right by 2 % of the time span within 2 % of the left
// end, then left by 10 % within 2 % of the right end.
void StaticLabelPlacement(double time, const CScale& valueRange, const CScale& timeRange, double& textTime,
                          double& textValue);

// What the context menu is built from.
struct StaticMenuFacts
{
    bool hasPoints = false;
    int overlayKind = 0; // 0 none, 5 a label, other: another overlay
    int viewType = 1;
    int trendCount = 0;
    bool sameUnit = true;
    bool legendExists = false;
    int cursorType = 0;
    int grid = 0;      // stored; outside 1..4 marks none
    int limitView = 2; // with its default
    bool labelsShown = false;
    int legendPos = 4;
    std::vector<GraphRibbonEntry> graphTypes;
    std::vector<GraphRibbonEntry> cursorTypes;
};
void BuildStaticContextMenu(const StaticMenuFacts& facts, CGraphMenu& menu);

// Command ids of the window.
namespace StaticCmd {
constexpr int GridNone = 33544;
constexpr int GridHorizontal = 33549;
constexpr int GridVertical = 33550;
constexpr int GridBoth = 33551;
constexpr int AddLabel = 33560;
constexpr int DeleteLabel = 33564;
constexpr int EditLabel = 33566;
constexpr int Copy = 33569;
constexpr int Close = 33581;
constexpr int UnitY = 33583;
constexpr int AutoScale = 33621;
constexpr int SaveAsImage = 33630;
constexpr int Print = 33632;
constexpr int DisplayUser = 33641;
constexpr int DeleteAllUser = 33657;
constexpr int LimitsOn = 33685;
constexpr int LimitsOff = 33686;
constexpr int Zoom = 33691;
constexpr int ViewAmplitude = 33734;
constexpr int ViewStacked = 33741;
constexpr int LegendOff = 33792;
constexpr int LegendLeftTop = 33809;
constexpr int LegendCenterTop = 33789;
constexpr int LegendRightTop = 33790;
constexpr int LegendRightMiddle = 33791;
constexpr int Export = 33794;
} // namespace StaticCmd

// The legend position of a legend command (1..5), 0 for any other command.
// The speed-domain windows use the same ids.
int LegendPosOfCommand(int command);
// The grid type of a grid command (1 none to 4 both), 0 for any other command;
// the ids are those of every trend window.
int GridOfCommand(int command);
