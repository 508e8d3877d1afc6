#pragma once
// PNG files with alpha, written through the engine's own PNG writer; the same pixels give the same bytes.

#include "content/builder/dds_writer.h"

#include <string>

namespace content {

// Makes the folders the file goes into; false when the file cannot be written.
bool WritePng(const SRgbaImage& pixels, const std::string& path);

}  // namespace content
