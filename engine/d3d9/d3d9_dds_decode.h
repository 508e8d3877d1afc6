#pragma once
// Decoding the top level of a ".dds" file in software into a 32-bit image, for devices that cannot
// hold the file's format.

#include <cstddef>
#include <cstdint>

#include "engine/core/image.h"
#include "platform/d3d9/d3d9.h"

namespace ox {

// What the decoder asks of the device when it picks the raster format.
struct DDSDeviceSupport {
    bool a4r4g4b4;
    bool l8;
};

// Whether the format has a software decoder: the block formats and the uncompressed formats of the
// file format's table. Other codes of the driver's format table have none.
bool DDSCanDecode(D3DFORMAT format);

// A new 32-bit image of the size from the level's bytes (DDSLevelBytes of level 0; fewer are
// refused) and, for P8, the file's 1024-byte palette. The format word the raster should get, or 0
// when the driver is to choose. Null for a format without a decoder, a size that does not fit or
// when memory fails.
Image* DDSDecodeTopLevel(const std::uint8_t* data, std::size_t size, D3DFORMAT format, std::uint32_t width,
                         std::uint32_t height, const std::uint8_t* palette, const DDSDeviceSupport& support,
                         std::int32_t* formatWord);

}  // namespace ox
