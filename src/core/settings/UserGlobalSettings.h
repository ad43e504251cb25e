#pragma once

#include "common/TimeValue.h"
#include "common/Units.h"
#include "settings/IniRW.h"
#include "settings/StrManager.h"

#include <QString>

#include <functional>

// Two time values {start, end}; -DBL_MAX and DBL_MAX mark open ends.
struct TimeValueRange
{
    TimeValue From = 0.0;
    TimeValue To = 0.0;
};

// The user settings of cfg.ini in the data folder. One object per process
// (GetUserSettings); code everywhere reads its members directly. The desktop
// application loads it at start-up and saves it after a dialog changed
// settings and at exit; the collection service only loads it.
//
// Members are named by their keys; flags are ints holding 0 or 1. Load applies
// no range checks: a member holds whatever the file gave. The object has no
// lock: in the desktop application members, Load and Save belong to the
// user-interface thread.
class cUserGlobalSettings : public cIniRW
{
public:
    // Writes the sections of the graph colour scheme (Color_v2, Pen_v2,
    // Font_v2) through the given access; returns whether every write succeeded.
    using GraphColorsWriter = std::function<bool(const cIniRW& ini)>;

    // Every member starts with its built-in default, so code that reads the
    // settings before Load (a packer, a test) sees the defaults, not zeros.
    cUserGlobalSettings();

    // cfg.ini of the data folder; while Save runs, the temporary copy it fills.
    virtual QString GetFilePath() const;
    // Reads every key with its built-in default and hands the display units and
    // the small-values switch to the number and unit code. Always true.
    virtual bool Load();
    // Writes every key, then the colour scheme's sections, into a copy of
    // cfg.ini in the same folder and renames the copy over cfg.ini, so a reader
    // (the collection service) never meets half a file and a failure keeps the
    // old file whole. Sections and keys it does not know are kept. False when
    // the file could not be written; the members are unchanged either way.
    virtual bool Save();

    // The graph colour scheme registers its saving here; without it Save leaves
    // the scheme's sections as the file holds them.
    void SetGraphColorsWriter(GraphColorsWriter writer) { m_graphColorsWriter = std::move(writer); }

    // Hands the display units, the unit system and the small-values switch to
    // the lower-level stores that number text and unit conversion read. Load
    // and Save do it; code that changes those members calls it as well.
    void PublishToLowerStores() const;

    // The shortest online periods while LimitOnlineInt is on, in seconds.
    static constexpr int kMinAutoRefreshSeconds = 15;
    static constexpr int kMinTransferSeconds = 30;
    static constexpr int kMinSetTimeSeconds = 60;
    // The longest period a timer takes: its milliseconds still fit an int.
    static constexpr int kMaxPeriodSeconds = 2147483647 / 1000;
    // AutoRefreshInt, Transfer and SetTime as the timers use them: the file may
    // hold anything, but a timer never gets less than the limit above (1 s while
    // LimitOnlineInt is off) nor more than kMaxPeriodSeconds.
    int UsableAutoRefreshSeconds() const;
    int UsableTransferSeconds() const;
    int UsableSetTimeSeconds() const;

    // Cursor_v2
    int HarmonicCount = 0;
    int SidebandCount = 0;
    int PeriodicCount = 0;
    int LockCursor = 0;
    // All_Graph_v2
    int AlignTime = 0;
    int Grid = 0;                 // 1 none, 2 horizontal, 3 vertical, 4 both
    int WaterfallAngle = 0;       // degrees
    int WaterfallOverlap = 0;     // per cent of the height of one graph
    int WaterfallMaxGraphCnt = 0;
    int SortMeasBy = 0;           // 1 time, 2 order, 3 speed
    int OrderType = 0;            // 1 ascending, 2 descending
    int DetectType = 0;           // 1 RMS, 2 0-P, 3 P-P
    int AntiAliasing = 0;
    int LegendAlign = 0;          // 1 off, 2 left top, 3 centre top, 4 right top, 5 right middle
    int StackedGraphCnt = 0;
    int StackedGraphColumnCnt = 0; // -1 automatic
    int PhaseType = 0;            // 1 0..360 degrees, 2 -180..180
    int DisplayUserLabel = 0;
    int SpecTpAxeTypeX = 0;       // 1 linear, 2 logarithmic
    int SpecTpAxeTypeY = 0;       // 1 linear, 2 logarithmic, 3 decibel
    int FixScaleYEnable = 0;
    // Spec_Graph_v2: fixed Y maxima in the display units
    float FixScaleYAcc = 0.0f;
    float FixScaleYVel = 0.0f;
    float FixScaleYDisp = 0.0f;
    float FixScaleYDmdAcc = 0.0f;
    float FixScaleYDmdVolt = 0.0f;
    // Trend_Graph_v2
    int LimitView = 0;            // 1 limits shown, 2 not
    int TrendViewType = 0;        // key ViewType
    int MultiAxeYMaxCount = 0;
    int DisplayUnitX = 0;
    int DisplayMeasAlarm = 0;
    // Key ViewType of Timed_Graph_v2, Orbit_Graph_v2, KRYL_Graph_v2, Spec_Graph_v2
    int TimeViewType = 0;
    int OrbitViewType = 0;
    int KRYLViewType = 0;
    int SpecViewType = 0;
    // Spec_Graph_v2
    int BandViewType = 0;         // 1 off, 2 basic, 3 with limits
    int UnitX = 0;
    int BandHarchType = 0;        // hatch style of band fills
    int DispGenLabelTp = 0;       // 0 off, 2 bearings, 3 general, 4 gear, 5 blades
    // Key ViewType of Orda_Graph_v2, APS_Graph_v2, Centln_Graph_v2, PShift_Graph_v2
    int OrdaViewType = 0;
    int APSViewType = 0;
    int CentlnViewType = 0;
    int PShiftViewType = 0;
    // Unit_v2
    int UnitsSystem = 0;          // 0 metric, 1 imperial, 2 both
    UnitDesc Speed;
    UnitDesc Frequency;
    UnitDesc Acceleration;
    UnitDesc Velocity;
    UnitDesc Displacement;
    UnitDesc Current;
    UnitDesc Voltage;
    UnitDesc Power;
    UnitDesc Press;
    UnitDesc Temperature;
    // Online
    int AutoRefreshInt = 0;       // seconds
    int AutoResfresh = 0;
    QString K23GlobCnfgAlg;
    QString K23CellCnfgAlg;
    QString K23BinRegDir;
    int DisplayOnlineTab = 0;
    QString K23CompLockFP;
    QString K23DBLockFP;
    int K23UnlockAfterStopJX = 0;
    int LimitOnlineInt = 0;
    // JX (collection service)
    int Transfer = 0;             // seconds
    int SetTime = 0;              // seconds
    int CompressEnabled = 0;
    float CompressCrest = 0.0f;
    int SaveSpecPhase = 0;
    // Not stored: the settings-dialog page shown last and the tab shown last
    // in the tree-item properties dialog.
    int LastSettingsPage = 0;
    QString LastTreeItemDlgTab;
    // Other_v2
    CStringPair Language;         // {display name, language file name}
    int AutoSwitchRibbTab = 0;
    int AlarmEvalType = 0;        // 1 since the last confirmation, 2 last reading only
    int PreviewTab = 0;
    int NotesTab = 0;
    int DispTimeIntType = 0;      // All_Graph_v2: 0 all, 2 weeks, 3 months, 4 years, 5 readings
    int DispTimeIntSize = 0;      // All_Graph_v2: -1 with type 0
    int SmallValues = 0;
    int FiltrCaseSensit = 0;
    int DisplayDataList = 0;
    int DisplayWinXPWar = 0;
    int DisplayTreeIcons = 0;
    int DisplayTreeExtInfo = 0;
    int RouteIntType = 0;         // 1 day, 2 week, 3 month
    int RouteIntSize = 0;
    int ToRoute = 0;              // 1 yes, 2 no
    int ReportPageFormat = 0;     // 2 A4, 3 A5, 4 Letter, 5 Legal
    int ReportCompackMode = 0;
    QString ZR8Folder;
    QString SimuloFolder;
    int DispInDynConfirmTxt = 0;
    QString UserDbDir;
    int MaxTreeIcoSize = 0;       // pixels
    // Picture files larger than this are not added to an image cell.
    int MaxPictureFileMb = 64;
    int AskRouteRefExp = 0;
    int SendRef = 0;              // 1 none, 2 the last
    int SendExp = 0;              // 1 all, 2 expired only
    float TreeWndRelSize = 0.0f;      // fraction of the database window
    float DataListWndRelSize = 0.0f;  // fraction
    int RouteWarningShow = 0;
    int InfoDlgOnStartup = 0;
    int AutoGenItemSummary = 0;
    int ShowMsgBoxAutoGItSumm = 0;
    QString LastLoggedUser;
    int EnableNextMachDateInt = 0;
    TimeValueRange NextMachDateInt;
    int OneInstance = 0;

protected:
    QString IniFilePath() const override { return GetFilePath(); }

private:
    template <class Io>
    void Exchange(Io& io, bool saving);
    // Every setting (and the graph colours) into the document in memory; false
    // when one could not be written.
    bool WriteAll(platform::ProfileDocument& document);

    GraphColorsWriter m_graphColorsWriter;
};

// The process's one settings object (built on first use, before any Load).
cUserGlobalSettings& GetUserSettings();

// First start: when cfg.ini is missing, creates the data folder and copies the
// shipped defusercfg.ini to cfg.ini (an empty cfg.ini without one). True when
// the file had to be created, also when the data folder could not be made
// (the program then runs on the built-in defaults).
bool CreateUserSettingsIfMissing();

// The chosen language of the settings object, in memory only; saving is the
// caller's business.
CStringPair GetLanguageSetting();
void SetLanguageSetting(const CStringPair& language);
// Other_v2/SimuloFolder, in memory only.
void SetSimuloFolder(const QString& folder);
