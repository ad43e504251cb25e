#pragma once

#include <cstddef>
#include <cstdint>

// The check value of both unit channels: the standard reflected CRC-32
// (polynomial 0xEDB88320, initial and final value all ones). 0 for no bytes.
// Not the variant of ComputeCrc32 (measurement blobs).
uint32_t ComputeUnitCrc32(const void* data, size_t length);
