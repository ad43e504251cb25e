/*
 * Picks the source of the mounted volumes: the installed list, or the system's drives when none is
 * installed.
 */
#include "instruments/analyser/ZR8VolumeList.h"

#include <atomic>

namespace {

class SystemVolumes : public IZR8VolumeList
{
public:
    bool ListVolumes(std::vector<DriveInfo>& volumes) override { return ListDrives(volumes); }
};

SystemVolumes g_systemVolumes;
// The atomic covers only the pointer. An installed list must outlive each reference taken from
// GetZR8VolumeList.
std::atomic<IZR8VolumeList*> g_volumes{nullptr};

} // namespace

void SetZR8VolumeList(IZR8VolumeList* list) { g_volumes.store(list); }

IZR8VolumeList& GetZR8VolumeList()
{
    IZR8VolumeList* list = g_volumes.load();
    return list ? *list : g_systemVolumes;
}
