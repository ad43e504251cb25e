#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Measurements a simulated unit makes by itself for the items of the setup the
// service sent it (command 6): steady values of each item's kind.
struct SimItem
{
    std::string name;   // the name the service finds the item's cell by
    uint32_t type = 0;  // measurement type of the item's parameters
    uint32_t count = 0; // lines or samples of an array kind
    uint32_t number = 0;
};

// The items of a setup image; false with a reason when the image cannot be read.
bool ReadSetupItems(const std::vector<uint8_t>& image, std::vector<SimItem>& items, std::string& error);
// The file time of the 16-byte SYSTEMTIME the service sets the clock with;
// false for a time out of range.
bool FileTimeOfSystemTime(const uint8_t* systemTime, uint64_t& fileTime);
// The local wall-clock time as a file time.
uint64_t LocalFileTimeNow();
// One queue block: a record for every item of a kind the unit measures, each
// stamped with fileTime (the unit's clock). Empty when no item has such a kind.
std::vector<uint8_t> MakeMeasBlock(const std::vector<SimItem>& items, uint64_t fileTime);
