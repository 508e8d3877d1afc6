// Feeds arbitrary bytes to the PNG reader as a file; every image read must survive the writer and
// read back unchanged.
#include <cstddef>
#include <cstdint>

#include "engine/toolkits/fuzz/image_file_fuzz_harness.h"
#include "engine/toolkits/png_image_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ox::fuzz::CheckImageFile(data, size, &ox::ImageReadPNG, &ox::ImageWritePNG);
    return 0;
}
