#pragma once

#include "common/FileUtils.h"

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
