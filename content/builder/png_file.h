#pragma once

#include "content/builder/dds_writer.h"

#include <string>

namespace content {

// Writes the pixels as a 32-bit PNG, making the folders on the way; false when it cannot.
bool WritePng(const SRgbaImage& pixels, const std::string& path);

}  // namespace content
