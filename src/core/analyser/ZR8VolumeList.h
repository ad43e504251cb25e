#pragma once

#include "common/FileUtils.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The mounted volumes with their labels, for finding the analyser's disc. Tests
// replace the system's list.
class IZR8VolumeList
{
public:
    virtual ~IZR8VolumeList() = default;
    // Appends one entry per mounted volume, in mount order.
    virtual bool ListVolumes(std::vector<DriveInfo>& volumes) = 0;
};

// The installed list (null restores the system's). Not owned.
void SetZR8VolumeList(IZR8VolumeList* list);
IZR8VolumeList& GetZR8VolumeList();

// The system's list: the mounts of block devices in /proc/self/mountinfo, their
// labels from /dev/disk/by-label, else read from the device by libblkid.
class CSystemVolumeList : public IZR8VolumeList
{
public:
    bool ListVolumes(std::vector<DriveInfo>& volumes) override;
};

struct MountEntry
{
    QString mountPoint;
    QString source; // the device, e.g. "/dev/sdb1"
    QString fsType;
};

// The lines of a mountinfo text in order; octal escapes ("\040") undone. Lines
// that do not have the fields are left out.
std::vector<MountEntry> ParseMountInfo(const QByteArray& text);
// The label whose link in byLabelFolder leads to device ("\x20" escapes undone);
// empty when none does.
QString FindLinkedLabel(const QString& byLabelFolder, const QString& device);
// The file system label that libblkid reads from a device or an image file.
bool ProbeVolumeLabel(const QString& device, QString& label);
