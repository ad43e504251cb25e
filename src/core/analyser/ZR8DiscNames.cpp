/*
 * Builds the file and folder names of the analyser's disc and joins them to paths. Fixed names
 * come from a table indexed by DiscName, numbered ones are put together in Numbered, and neither
 * touches the disc.
 */
#include "analyser/ZR8DiscNames.h"

#include <array>

namespace zr8 {

namespace {

// Position is meaning: entry 6 is RouteFolder, "ZR8route". A name added to the enum needs its text
// at the same place, or the later ones shift.
constexpr std::array<const char16_t*, DiscNameCount> kNames = {
    u"ZR8_DISC",     u"\\",        u"/",           u"ZR8analyser",   u"ZR8balancer",  u"ZR8recorder",
    u"ZR8route",     u"ZR8runup",  u"ZR8octave",   u"ZR8ads",        u"script",       u"info",
    u"data",         u"records",   u"ref",         u"notices",       u"ads",          u"mesh",
    u"header",       u"tail",      u"preview",     u"data",          u"notices.txt",  u".tmp",
    u".bck",         u"script.zr8", u"script.pvx", u"error.zr8",     u".err",         u"Data_%05d.bin",
    u"Records_%05d", u"Ref_%05d.bin", u"Notices_%05d.txt", u"_copy", u"%y_%m_%d_%H_%M_%S",
};

// Pads to five digits but never cuts: 7 gives "Data_00007.bin", 123456 gives "Data_123456.bin".
QString Numbered(const char* prefix, unsigned number, const char* suffix)
{
    return QString::fromLatin1(prefix) + QStringLiteral("%1").arg(number, 5, 10, QLatin1Char('0')) +
           QString::fromLatin1(suffix);
}

} // namespace

QString Name(DiscName name)
{
    // DiscNameCount and values outside the enum give an empty string instead of a read past the
    // table.
    if (name < 0 || name >= DiscNameCount)
        return {};
    return QString::fromUtf16(kNames[size_t(name)]);
}

QString DataFileName(unsigned itemNumber) { return Numbered("Data_", itemNumber, ".bin"); }
QString RecordsFolderName(unsigned itemNumber) { return Numbered("Records_", itemNumber, ""); }
QString RefFileName(unsigned itemNumber) { return Numbered("Ref_", itemNumber, ".bin"); }
QString NoticesFileName(unsigned itemNumber) { return Numbered("Notices_", itemNumber, ".txt"); }

QString JoinPath(const QString& folder, const QString& name)
{
    // Without a folder the name stays relative; a leading "/" would point it at the root.
    if (folder.isEmpty())
        return name;
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

bool IsPlainName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // A NUL is refused as well, because system calls that take C strings would end the name there.
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(0));
}

} // namespace zr8
