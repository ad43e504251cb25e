/*
 * Moves the user settings between the members of one process-wide object and cfg.ini. Exchange
 * holds the list of keys, members and defaults; the constructor, Load and WriteAll run that list
 * with a Defaulter, a Loader or a Saver, and the class passed in decides what happens to each
 * member. Save collects the values in an in-memory document, writes that to a temporary sibling
 * and renames it over the target. Load and Save also publish the units and the small-values switch
 * to the lower-level stores. CreateUserSettingsIfMissing is meant to run before the first Load, so
 * that there is a file to read.
 */
#include "settings/UserGlobalSettings.h"

#include "common/DataPaths.h"
#include "common/FileUtils.h"
#include "common/NumberText.h"
#include "platform/Profile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>

#include <cfloat>
#include <filesystem>
#include <system_error>

namespace {

// These section names are part of the file format: after a change of spelling, values stored under
// the old name are no longer found and the defaults take their place.
const QString kCursor = QStringLiteral("Cursor_v2");
const QString kAllGraph = QStringLiteral("All_Graph_v2");
const QString kSpecGraph = QStringLiteral("Spec_Graph_v2");
const QString kTrendGraph = QStringLiteral("Trend_Graph_v2");
const QString kOrbitGraph = QStringLiteral("Orbit_Graph_v2");
const QString kTimedGraph = QStringLiteral("Timed_Graph_v2");
const QString kKrylGraph = QStringLiteral("KRYL_Graph_v2");
const QString kOrdaGraph = QStringLiteral("Orda_Graph_v2");
const QString kApsGraph = QStringLiteral("APS_Graph_v2");
const QString kCentlnGraph = QStringLiteral("Centln_Graph_v2");
const QString kPShiftGraph = QStringLiteral("PShift_Graph_v2");
const QString kUnit = QStringLiteral("Unit_v2");
const QString kOther = QStringLiteral("Other_v2");
const QString kOnline = QStringLiteral("Online");
const QString kJX = QStringLiteral("JX");

// Loader, Defaulter and Saver share no base class. Exchange is a template that calls them by
// method name, so a method for a new value type must be added to all three with the same
// parameters.
class Loader
{
public:
    explicit Loader(const cIniRW& ini) : m_ini(ini) {}

    void Int(const QString& s, const char* k, int& m, int def) { m_ini.ReadInt(s, Key(k), m, def); }
    void Flag(const QString& s, const char* k, int& m, int def) { m_ini.ReadBool(s, Key(k), m, def); }
    void Real(const QString& s, const char* k, float& m, float def) { m_ini.ReadFloat(s, Key(k), m, def); }
    void Text(const QString& s, const char* k, QString& m, const QString& def) { m_ini.ReadString(s, Key(k), m, def); }
    void Pair(const QString& s, const char* k, CStringPair& m, const CStringPair& def)
    {
        m_ini.ReadStringPair(s, Key(k), m, def);
    }
    void Unit(const QString& s, const char* k, UnitDesc& m, const UnitDesc& def) { m_ini.ReadUnit(s, Key(k), m, def); }
    void Range(const QString& s, const char* k, TimeValueRange& m, const TimeValueRange& def)
    {
        // One key holds both ends of the range, so From and To are read together, each with its
        // own default.
        m_ini.ReadDateRange(s, Key(k), m.From, m.To, def.From, def.To);
    }

private:
    static QString Key(const char* k) { return QString::fromLatin1(k); }
    const cIniRW& m_ini;
};

// Gives every member its built-in default without touching the file.
class Defaulter
{
public:
    // The section and key parameters are unnamed because no lookup takes place; they exist to fit
    // the calls in Exchange.
    void Int(const QString&, const char*, int& m, int def) { m = def; }
    void Flag(const QString&, const char*, int& m, int def) { m = def; }
    void Real(const QString&, const char*, float& m, float def) { m = def; }
    void Text(const QString&, const char*, QString& m, const QString& def) { m = def; }
    void Pair(const QString&, const char*, CStringPair& m, const CStringPair& def) { m = def; }
    void Unit(const QString&, const char*, UnitDesc& m, const UnitDesc& def) { m = def; }
    void Range(const QString&, const char*, TimeValueRange& m, const TimeValueRange& def) { m = def; }
};

// Remembers whether every write went through, so that Save can drop an
// incomplete copy instead of renaming it over cfg.ini.
class Saver
{
public:
    explicit Saver(const cIniRW& ini) : m_ini(ini) {}

    // The default is ignored here, so a member that equals its built-in default is still written
    // out. The member comes by non-const reference merely to match the other two classes.
    void Int(const QString& s, const char* k, int& m, int) { Note(m_ini.WriteInt(s, Key(k), m)); }
    void Flag(const QString& s, const char* k, int& m, int) { Note(m_ini.WriteBool(s, Key(k), m)); }
    void Real(const QString& s, const char* k, float& m, float) { Note(m_ini.WriteFloat(s, Key(k), m)); }
    void Text(const QString& s, const char* k, QString& m, const QString&) { Note(m_ini.WriteString(s, Key(k), m)); }
    void Pair(const QString& s, const char* k, CStringPair& m, const CStringPair&)
    {
        Note(m_ini.WriteStringPair(s, Key(k), m));
    }
    void Unit(const QString& s, const char* k, UnitDesc& m, const UnitDesc&) { Note(m_ini.WriteUnit(s, Key(k), m)); }
    void Range(const QString& s, const char* k, TimeValueRange& m, const TimeValueRange&)
    {
        Note(m_ini.WriteDateRange(s, Key(k), m.From, m.To));
    }

    // Ask this after Exchange has finished; it is also true when nothing has been written yet.
    bool AllWritten() const { return m_ok; }

private:
    static QString Key(const char* k) { return QString::fromLatin1(k); }
    // One failure keeps the result false for good, yet later writes are still attempted, because
    // the write runs before its result is passed in.
    void Note(bool ok) { m_ok = m_ok && ok; }
    const cIniRW& m_ini;
    bool m_ok = true;
};

// A new name beside target that no file has yet.
QString UniqueSiblingName(const QString& target)
{
    // The folder is taken from the target itself, so the later rename stays within one directory
    // and need not cross file systems.
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 16; ++attempt) {
        // The mask keeps 40 random bits, which is at most 8 digits in base 36. A target
        // /data/cfg.ini gives a name such as /data/.cfg.ini.4k2x9q0a.save.
        const QString name = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.')
            + QString::number(QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFull, 36)
            + QStringLiteral(".save");
        // This is a check, not a reservation: no file is created here, the caller does that.
        if (!QFileInfo::exists(name))
            return name;
    }
    // Sixteen taken names in a row end in an empty string, which callers must test before using
    // the result as a path.
    return QString();
}

// Replaces target by source in one step: a reader sees the old or the new file.
bool ReplaceFile(const QString& source, const QString& target)
{
    // With the error_code overload a failed rename comes back as a value instead of an exception,
    // so callers can clean up their temporary file.
    std::error_code ec;
    // Passing UTF-16 lets the path type convert to the platform's own encoding, so folder names
    // with non-ASCII letters survive.
    std::filesystem::rename(std::filesystem::path(source.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), ec);
    return !ec;
}

// cfg.ini itself, or the file it links to (the link is kept).
QString ResolvedCfgPath()
{
    const QString path = GetCfgIniPath();
    const QFileInfo info(path);
    // exists() follows the link, so a link whose target is gone fails this test and the plain path
    // is used; canonicalFilePath() would be empty for it. Renaming onto the link's own path would
    // replace the link with a regular file.
    if (info.isSymLink() && info.exists())
        return info.canonicalFilePath();
    return path;
}

} // namespace

cUserGlobalSettings::cUserGlobalSettings()
{
    // The defaults come from the same list that Load uses, so a fresh object and one loaded from
    // an empty file agree.
    Defaulter defaults;
    Exchange(defaults, false);
}

QString cUserGlobalSettings::GetFilePath() const
{
    return GetCfgIniPath();
}

// To store a new setting, add one line here with its section, key, member and default;
// construction, loading and saving then all handle it. The template is private and defined in this
// source file, so its uses have to stay here too.
template <class Io>
void cUserGlobalSettings::Exchange(Io& io, bool saving)
{
    constexpr TimeValueRange kOpenRange{-DBL_MAX, DBL_MAX};

    io.Int(kCursor, "HarmonicCount", HarmonicCount, 8);
    io.Int(kCursor, "SidebandCount", SidebandCount, 8);
    io.Int(kCursor, "PeriodicCount", PeriodicCount, 8);
    io.Flag(kCursor, "LockCursor", LockCursor, 0);

    io.Flag(kAllGraph, "AlignTime", AlignTime, 0);
    io.Int(kAllGraph, "Grid", Grid, 4);
    io.Int(kAllGraph, "WaterfallAngle", WaterfallAngle, 35);
    io.Int(kAllGraph, "WaterfallOverlap", WaterfallOverlap, 80);
    io.Int(kAllGraph, "WaterfallMaxGraphCnt", WaterfallMaxGraphCnt, 512);
    io.Int(kAllGraph, "SortMeasBy", SortMeasBy, 1);
    io.Int(kAllGraph, "OrderType", OrderType, 2);
    io.Int(kAllGraph, "DetectType", DetectType, 1);
    io.Flag(kAllGraph, "AntiAliasing", AntiAliasing, 0);
    io.Int(kAllGraph, "LegendAlign", LegendAlign, 4);
    io.Int(kAllGraph, "StackedGraphCnt", StackedGraphCnt, 8);
    io.Int(kAllGraph, "StackedGraphColumnCnt", StackedGraphColumnCnt, 1);
    io.Int(kAllGraph, "DispTimeIntType", DispTimeIntType, 0);
    io.Int(kAllGraph, "DispTimeIntSize", DispTimeIntSize, -1);
    io.Int(kAllGraph, "PhaseType", PhaseType, 1);
    io.Flag(kAllGraph, "DisplayUserLabel", DisplayUserLabel, 0);
    io.Int(kAllGraph, "SpecTpAxeTypeX", SpecTpAxeTypeX, 1);
    io.Int(kAllGraph, "SpecTpAxeTypeY", SpecTpAxeTypeY, 1);
    io.Flag(kAllGraph, "FixScaleYEnable", FixScaleYEnable, 0);

    io.Real(kSpecGraph, "FixScaleYAcc", FixScaleYAcc, 3.0f);
    io.Real(kSpecGraph, "FixScaleYVel", FixScaleYVel, 10.0f);
    io.Real(kSpecGraph, "FixScaleYDisp", FixScaleYDisp, 1000.0f);
    io.Real(kSpecGraph, "FixScaleYDmdAcc", FixScaleYDmdAcc, 3.0f);
    io.Real(kSpecGraph, "FixScaleYDmdVolt", FixScaleYDmdVolt, 300.0f);

    io.Int(kTrendGraph, "LimitView", LimitView, 2);
    // Several sections use the key ViewType. The section tells them apart, which is why each has a
    // member with its own name.
    io.Int(kTrendGraph, "ViewType", TrendViewType, 1);
    io.Int(kTrendGraph, "MultiAxeYMaxCount", MultiAxeYMaxCount, 3);
    io.Flag(kTrendGraph, "DisplayUnitX", DisplayUnitX, 0);
    io.Flag(kTrendGraph, "DisplayMeasAlarm", DisplayMeasAlarm, 1);

    // The file has always had the time graphs' section before the orbit's.
    if (saving) {
        // Both branches must name the same two settings with the same defaults; just their order
        // differs. When reading, the order has no effect, since each key is looked up by its name.
        io.Int(kTimedGraph, "ViewType", TimeViewType, 1);
        io.Int(kOrbitGraph, "ViewType", OrbitViewType, 4);
    } else {
        io.Int(kOrbitGraph, "ViewType", OrbitViewType, 4);
        io.Int(kTimedGraph, "ViewType", TimeViewType, 1);
    }
    io.Int(kKrylGraph, "ViewType", KRYLViewType, 1);

    io.Int(kSpecGraph, "ViewType", SpecViewType, 1);
    io.Int(kSpecGraph, "BandViewType", BandViewType, 2);
    io.Int(kSpecGraph, "UnitX", UnitX, 1);
    io.Int(kSpecGraph, "BandHarchType", BandHarchType, 4);
    io.Int(kSpecGraph, "DispGenLabelTp", DispGenLabelTp, 0);

    io.Int(kOrdaGraph, "ViewType", OrdaViewType, 1);
    io.Int(kApsGraph, "ViewType", APSViewType, 1);
    io.Int(kCentlnGraph, "ViewType", CentlnViewType, 1);
    io.Int(kPShiftGraph, "ViewType", PShiftViewType, 1);

    io.Int(kUnit, "UnitsSystem", UnitsSystem, US_Metric);
    io.Unit(kUnit, "Speed", Speed, UnitDesc(UR_RPM, UP_None));
    io.Unit(kUnit, "Frequency", Frequency, UnitDesc(UR_Hz, UP_None));
    io.Unit(kUnit, "Acceleration", Acceleration, UnitDesc(UR_G, UP_None));
    // A unit is a base unit plus a prefix: metre per second with milli gives mm/s, and metre with
    // micro on the next line gives micrometres.
    io.Unit(kUnit, "Velocity", Velocity, UnitDesc(UR_MeterPerSec, UP_Milli));
    io.Unit(kUnit, "Displacement", Displacement, UnitDesc(UR_Meter, UP_Micro));
    io.Unit(kUnit, "Current", Current, UnitDesc(UR_Ampere, UP_Milli));
    io.Unit(kUnit, "Voltage", Voltage, UnitDesc(UR_Volt, UP_Milli));
    io.Unit(kUnit, "Power", Power, UnitDesc(UR_Watt, UP_None));
    io.Unit(kUnit, "Press", Press, UnitDesc(UR_Pascal, UP_None));
    io.Unit(kUnit, "Temperature", Temperature, UnitDesc(UR_Celsius, UP_None));

    io.Pair(kOther, "Language", Language, CStringPair(QStringLiteral("English"), QStringLiteral("eng.lng")));
    io.Flag(kOther, "AutoSwitchRibbTab", AutoSwitchRibbTab, 0);
    io.Int(kOther, "AlarmEvalType", AlarmEvalType, 1);
    io.Flag(kOther, "PreviewTab", PreviewTab, 1);
    io.Flag(kOther, "NotesTab", NotesTab, 0);
    io.Flag(kOther, "SmallValues", SmallValues, 0);
    io.Flag(kOther, "FiltrCaseSensit", FiltrCaseSensit, 1);
    io.Flag(kOther, "DisplayDataList", DisplayDataList, 1);
    io.Flag(kOther, "DisplayWinXPWar", DisplayWinXPWar, 1);
    io.Flag(kOther, "DisplayTreeIcons", DisplayTreeIcons, 1);
    io.Flag(kOther, "DisplayTreeExtInfo", DisplayTreeExtInfo, 0);
    io.Int(kOther, "ReportPageFormat", ReportPageFormat, 2);
    io.Flag(kOther, "ReportCompackMode", ReportCompackMode, 0);
    io.Text(kOther, "ZR8Folder", ZR8Folder, QString());
    io.Text(kOther, "SimuloFolder", SimuloFolder, QString());
    io.Flag(kOther, "DispInDynConfirmTxt", DispInDynConfirmTxt, 0);
    // This default is computed, not constant: GetDbFolder runs on each pass through the list,
    // including a save, where the result is ignored.
    io.Text(kOther, "UserDbDir", UserDbDir, GetDbFolder());
    io.Int(kOther, "MaxTreeIcoSize", MaxTreeIcoSize, 128);
    io.Int(kOther, "MaxPictureFileMb", MaxPictureFileMb, 64);
    io.Flag(kOther, "AskRouteRefExp", AskRouteRefExp, 1);
    io.Int(kOther, "SendRef", SendRef, 2);
    io.Int(kOther, "SendExp", SendExp, 1);
    io.Int(kOther, "ToRoute", ToRoute, 1);
    io.Int(kOther, "RouteIntType", RouteIntType, 1);
    io.Int(kOther, "RouteIntSize", RouteIntSize, 0);
    io.Real(kOther, "TreeWndRelSize", TreeWndRelSize, 0.25f);
    io.Real(kOther, "DataListWndRelSize", DataListWndRelSize, 0.666f);
    io.Flag(kOther, "RouteWarningShow", RouteWarningShow, 1);
    io.Flag(kOther, "InfoDlgOnStartup", InfoDlgOnStartup, 1);
    io.Flag(kOther, "AutoGenItemSummary", AutoGenItemSummary, 0);
    io.Flag(kOther, "ShowMsgBoxAutoGItSumm", ShowMsgBoxAutoGItSumm, 1);
    io.Text(kOther, "LastLoggedUser", LastLoggedUser, QString());
    io.Flag(kOther, "EnableNextMachDateInt", EnableNextMachDateInt, 0);
    // The range is stored whether or not EnableNextMachDateInt is set, so switching the flag off
    // does not lose the dates.
    io.Range(kOther, "NextMachDateInt", NextMachDateInt, kOpenRange);
    io.Flag(kOther, "OneInstance", OneInstance, 1);

    io.Int(kOnline, "AutoRefreshInt", AutoRefreshInt, 90);
    io.Flag(kOnline, "AutoResfresh", AutoResfresh, 0);
    io.Text(kOnline, "K23GlobCnfgAlg", K23GlobCnfgAlg, QStringLiteral("C:\\K2316\\data\\online.cfg"));
    io.Text(kOnline, "K23CellCnfgAlg", K23CellCnfgAlg, QStringLiteral("C:\\K2316\\data\\regulator.cfg"));
    io.Text(kOnline, "K23BinRegDir", K23BinRegDir, QStringLiteral("C:\\K2316\\regulator"));
    io.Flag(kOnline, "DisplayOnlineTab", DisplayOnlineTab, 1);
    io.Text(kOnline, "K23CompLockFP", K23CompLockFP, QStringLiteral("C:\\K2316\\data\\lock_comp.btx"));
    io.Text(kOnline, "K23DBLockFP", K23DBLockFP, QStringLiteral("C:\\K2316\\data\\lock_db.btx"));
    io.Flag(kOnline, "K23UnlockAfterStopJX", K23UnlockAfterStopJX, 0);
    io.Flag(kOnline, "LimitOnlineInt", LimitOnlineInt, 1);

    io.Int(kJX, "Transfer", Transfer, 180);
    io.Int(kJX, "SetTime", SetTime, 3600);
    io.Flag(kJX, "CompressEnabled", CompressEnabled, 1);
    io.Real(kJX, "CompressCrest", CompressCrest, 3.0f);
    io.Flag(kJX, "SaveSpecPhase", SaveSpecPhase, 0);
}

bool cUserGlobalSettings::Load()
{
    // Some hundred keys: the file is read once, not once a key.
    ReadFromOneParse([this](const cIniRW&) {
        // The loader reads through this object, which is itself a cIniRW, so the lambda's own
        // argument stays unnamed.
        Loader loader(*this);
        Exchange(loader, false);
    });
    // This must follow the reading; earlier, the stores would receive the units from before the
    // load.
    PublishToLowerStores();
    return true;
}

bool cUserGlobalSettings::Save()
{
    // Publishing comes first, so changed units take effect in the running program even when the
    // file cannot be written.
    PublishToLowerStores();

    const QString target = ResolvedCfgPath();
    // Every key goes into the file's lines in memory, read once, so that
    // sections and keys not written here (other programs', older versions')
    // survive. A file that already holds every setting as it is stays
    // untouched: a replacement costs a copy synced to disk and two renames.
    platform::ProfileDocument document(target);
    // Up to this point the values have gone into memory alone, so a failure here leaves no
    // temporary file to remove.
    if (!WriteAll(document))
        return false;
    // A missing file is created even when the document reports no change, hence the test for
    // existence.
    if (document.Exists() && !document.Changed())
        return true;
    const QString temp = UniqueSiblingName(target);
    if (temp.isEmpty())
        return false;
    // The copy keeps the file's mode; the lines are then written over it.
    if (QFileInfo::exists(target) && !QFile::copy(target, temp))
        return false;
    // The order matters: the rename runs only if the complete copy was written, so a failed SaveAs
    // never reaches the target. After a successful rename the temporary name is gone and needs no
    // removal.
    const bool ok = document.SaveAs(temp) && ReplaceFile(temp, target);
    if (!ok)
        QFile::remove(temp);
    return ok;
}

bool cUserGlobalSettings::WriteAll(platform::ProfileDocument& document)
{
    // From here until SetDocument(nullptr), writes made through this object land in the document.
    // The document is a local variable of Save, so an early return between the two calls would
    // leave a dangling pointer behind.
    SetDocument(&document);
    // Every real is written below, so the copy can take the C form as a whole.
    bool ok = WriteCNumberFormatMarker();
    Saver saver(*this);
    Exchange(saver, true);
    ok = saver.AllWritten() && ok;
    // The writer is called on the left of the && so that it runs even after an earlier failure. It
    // gets this object, so its sections join the same document, and it must therefore run before
    // the document is detached.
    if (m_graphColorsWriter)
        ok = m_graphColorsWriter(*this) && ok;
    SetDocument(nullptr);
    return ok;
}

// The values are copied, so a later change to a member is not seen by the stores until this is
// called again.
void cUserGlobalSettings::PublishToLowerStores() const
{
    UserDisplayUnits units;
    units.Speed = Speed;
    units.Frequency = Frequency;
    units.Acceleration = Acceleration;
    units.Velocity = Velocity;
    units.Displacement = Displacement;
    units.Current = Current;
    units.Voltage = Voltage;
    units.Power = Power;
    units.Press = Press;
    units.Temperature = Temperature;
    units.UnitsSystem = UnitsSystem;
    SetUserDisplayUnits(units);
    // Load does not restrict flags to 0 and 1, so any nonzero number counts as on.
    SetSmallValuesAsExponent(SmallValues != 0);
}

namespace {

int UsablePeriod(int stored, int limit, bool limited)
{
    // With the limit on, a stored 5 and a limit of 15 give 15, while 90 stays 90. With it off, 0
    // or a negative number gives 1. A stored 3000000 is cut to 2147483 in both cases. std::clamp
    // needs the lower bound not to exceed the upper one, so a new limit must stay below
    // kMaxPeriodSeconds.
    return std::clamp(stored, limited ? limit : 1, cUserGlobalSettings::kMaxPeriodSeconds);
}

} // namespace

int cUserGlobalSettings::UsableAutoRefreshSeconds() const
{
    // The member itself is not corrected, so a later Save writes the number as it was stored, and
    // switching LimitOnlineInt changes the result at once.
    return UsablePeriod(AutoRefreshInt, kMinAutoRefreshSeconds, LimitOnlineInt != 0);
}

int cUserGlobalSettings::UsableTransferSeconds() const
{
    // A stored 10 gives 30 while LimitOnlineInt is on and 10 while it is off.
    return UsablePeriod(Transfer, kMinTransferSeconds, LimitOnlineInt != 0);
}

int cUserGlobalSettings::UsableSetTimeSeconds() const
{
    return UsablePeriod(SetTime, kMinSetTimeSeconds, LimitOnlineInt != 0);
}

cUserGlobalSettings& GetUserSettings()
{
    // A function-local static is built once, on the first call, even if several threads arrive
    // together. That covers construction alone; later access to the members is not synchronised by
    // it.
    static cUserGlobalSettings settings;
    return settings;
}

bool CreateUserSettingsIfMissing()
{
    // An existing file is left as it is, whatever it contains, so user settings are never
    // overwritten here.
    const QString cfg = GetCfgIniPath();
    if (FileExists(cfg))
        return false;
    const QString dataFolder = GetDataFolder();
    if (!PathExists(dataFolder) && !CreateDirectoryPath(dataFolder))
        return true;

    const QString shipped = GetDefaultUserCfgPath();
    if (!FileExists(shipped)) {
        // An empty file is enough to start with: no key is found in it, so Load yields the
        // built-in defaults. The next start finds the file and returns false above.
        CreateFileForEveryone(cfg);
        return true;
    }
    // Copied beside cfg.ini and renamed, so an interrupted first start never
    // leaves a cut file that later starts would take as the user's settings.
    const QString temp = UniqueSiblingName(cfg);
    // The chain stops at the first step that fails, so the rename is reached only with a complete
    // copy.
    if (temp.isEmpty() || !CopyFileForEveryone(shipped, temp) || !ReplaceFile(temp, cfg)) {
        // The name is empty when none could be found, and then there is nothing to delete.
        if (!temp.isEmpty())
            QFile::remove(temp);
        // If the shipped file could not be put in place, an empty cfg.ini is the fallback, and the
        // result is true as in the other creating paths.
        CreateFileForEveryone(cfg);
    }
    return true;
}

CStringPair GetLanguageSetting()
{
    // The pair is returned by value, so changing the result does not alter the setting;
    // SetLanguageSetting does that.
    return GetUserSettings().Language;
}

void SetLanguageSetting(const CStringPair& language)
{
    GetUserSettings().Language = language;
}

void SetSimuloFolder(const QString& folder)
{
    GetUserSettings().SimuloFolder = folder;
}
