/*
 * Lists the mounted block devices with mount point, label and removable flag, taken from the
 * kernel's mount table. Callers reach a list through a replaceable pointer that falls back to the
 * built-in system list. ListVolumes parses the table, then looks for each label among the udev
 * links, and probes the device with libblkid only when no link gives one.
 */
#include "analyser/ZR8VolumeList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <blkid/blkid.h>

#include <atomic>

namespace {

CSystemVolumeList g_systemVolumes;
// Not owned: a registered list has to outlive its use, and null selects the system list again.
std::atomic<IZR8VolumeList*> g_volumes{nullptr};

// mountinfo escapes space, tab, newline and backslash as three octal digits.
QString UnescapeOctal(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        // The length test makes sure that three characters follow the backslash. "USB\040DISC"
        // becomes "USB DISC", as octal 040 is 32, a space.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            // Three octal digits reach 511 (777), which is no byte; such a sequence is copied as
            // it stands.
            if (ok && code < 256) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QString::fromUtf8(out);
}

// udev escapes unsafe characters of a label link as "\xHH".
QString UnescapeHex(const QString& name)
{
    QByteArray bytes = name.toUtf8();
    QByteArray out;
    for (int i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\\' && i + 3 < bytes.size() && bytes[i + 1] == 'x') {
            bool ok = false;
            const int code = bytes.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(bytes[i]);
    }
    // Converted once, after all bytes are joined, so that a character escaped as several bytes
    // comes out whole.
    return QString::fromUtf8(out);
}

} // namespace

void SetZR8VolumeList(IZR8VolumeList* list) { g_volumes.store(list); }

IZR8VolumeList& GetZR8VolumeList()
{
    IZR8VolumeList* list = g_volumes.load();
    return list ? *list : g_systemVolumes;
}

std::vector<MountEntry> ParseMountInfo(const QByteArray& text)
{
    std::vector<MountEntry> entries;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // id, parent, major:minor, root, mount point, options, optional fields, "-",
        // file system type, source, super options.
        const qsizetype dash = fields.indexOf(QByteArray("-"));
        // The number of optional fields varies, so type and source are counted from the dash: it
        // has index 6 without optional fields and 7 with one. The empty piece after the last
        // newline is dropped here too.
        if (fields.size() < 6 || dash < 6 || dash + 2 >= fields.size())
            continue;
        MountEntry entry;
        entry.mountPoint = UnescapeOctal(fields[4]);
        entry.fsType = UnescapeOctal(fields[dash + 1]);
        entry.source = UnescapeOctal(fields[dash + 2]);
        entries.push_back(entry);
    }
    return entries;
}

QString FindLinkedLabel(const QString& byLabelFolder, const QString& device)
{
    // Both sides are compared as resolved paths, because the device name may itself be a link. The
    // result is empty for a device that does not exist.
    const QString target = QFileInfo(device).canonicalFilePath();
    if (target.isEmpty())
        return {};
    const QDir folder(byLabelFolder);
    // Links to device nodes count as system entries in Qt; with QDir::Files alone they would be
    // left out.
    for (const QFileInfo& link : folder.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (link.canonicalFilePath() == target)
            return UnescapeHex(link.fileName());
    }
    return {};
}

bool ProbeVolumeLabel(const QString& device, QString& label)
{
    const QByteArray path = QFile::encodeName(device);
    blkid_probe probe = blkid_new_probe_from_filename(path.constData());
    if (!probe)
        return false;
    blkid_probe_enable_superblocks(probe, 1);
    blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_LABEL);
    bool found = false;
    const char* value = nullptr;
    size_t length = 0;
    // Zero from the probe means one clear result; nothing found, an ambiguous result and an error
    // all leave label unchanged.
    if (blkid_do_safeprobe(probe) == 0 && blkid_probe_lookup_value(probe, "LABEL", &value, &length) == 0 &&
        value) {
        // The value belongs to the probe, so it is copied before the probe is freed.
        label = QString::fromUtf8(value);
        found = true;
    }
    blkid_free_probe(probe);
    return found;
}

bool CSystemVolumeList::ListVolumes(std::vector<DriveInfo>& volumes)
{
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    // False only when the mount table cannot be opened; no matching mount is a success. Entries
    // are appended, so what volumes held before stays.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString byLabel = QStringLiteral("/dev/disk/by-label");
    for (const MountEntry& mount : ParseMountInfo(file.readAll())) {
        // Only block devices can be the analyser's disc.
        if (!mount.source.startsWith(QLatin1String("/dev/")))
            continue;
        DriveInfo info;
        info.root = mount.mountPoint;
        info.label = FindLinkedLabel(byLabel, mount.source);
        // A failed probe leaves the label empty, and the volume is listed all the same.
        if (info.label.isEmpty())
            ProbeVolumeLabel(mount.source, info.label);
        info.removable = IsRemovableDevice(mount.source.toLocal8Bit());
        volumes.push_back(info);
    }
    return true;
}
