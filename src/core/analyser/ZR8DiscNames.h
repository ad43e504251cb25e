#pragma once

#include <QString>

// The names of the analyser's disc, in the order of the one shared table. Some
// belong to the layout but nothing here uses them (backup, temporary and copy
// names: the desktop side keeps no copies on the disc). Compared case-sensitively.
namespace zr8 {

enum DiscName : int {
    DiscLabel,          // "ZR8_DISC"
    BackSlash,          // "\\"
    Slash,              // "/"
    AnalyserFolder,     // "ZR8analyser"
    BalancerFolder,     // "ZR8balancer"
    RecorderFolder,     // "ZR8recorder"
    RouteFolder,        // "ZR8route"
    RunupFolder,        // "ZR8runup"
    OctaveFolder,       // "ZR8octave"
    AdsFolder,          // "ZR8ads"
    ScriptFile,         // "script"
    InfoFile,           // "info"
    DataFolder,         // "data"
    RecordsFolder,      // "records"
    RefName,            // "ref"
    NoticesFolder,      // "notices"
    AdsName,            // "ads"
    MeshName,           // "mesh"
    HeaderFile,         // "header"
    TailFile,           // "tail"
    PreviewFile,        // "preview"
    DataFile,           // "data" (a second time)
    NoticesText,        // "notices.txt"
    TmpExtension,       // ".tmp"
    BackupExtension,    // ".bck"
    MeasuredMarker,     // "script.zr8"
    DesktopMarker,      // "script.pvx"
    ErrorZr8,           // "error.zr8"
    ErrExtension,       // ".err"
    DataFileFormat,     // "Data_%05d.bin"
    RecordsFormat,      // "Records_%05d"
    RefFileFormat,      // "Ref_%05d.bin"
    NoticesFormat,      // "Notices_%05d.txt"
    CopySuffix,         // "_copy"
    TimeFormat,         // "%y_%m_%d_%H_%M_%S"
    DiscNameCount
};

QString Name(DiscName name);

// Names the operations use that the table spells otherwise.
inline constexpr char16_t kDataFolder[] = u"Data";       // measured data of a project
inline constexpr char16_t kRefFolder[] = u"Ref";         // reference files of a route
inline constexpr char16_t kScriptError[] = u"script.error";

// "%05d" of the numbered names.
QString DataFileName(unsigned itemNumber);
QString RecordsFolderName(unsigned itemNumber);
QString RefFileName(unsigned itemNumber);
QString NoticesFileName(unsigned itemNumber);

// Paths are joined with "/" (one separator, none doubled).
QString JoinPath(const QString& folder, const QString& name);
// One plain path component: not empty, no separator, not "." or "..".
bool IsPlainName(const QString& name);

} // namespace zr8
