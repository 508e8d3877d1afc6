// Feeds arbitrary bytes to the BMP reader as a file; every image read must survive the writer and
// read back unchanged.
#include <cstddef>
#include <cstdint>

#include "engine/toolkits/bmp_image_file.h"
#include "engine/toolkits/fuzz/image_file_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ox::fuzz::CheckImageFile(data, size, &ox::ImageReadBMP, &ox::ImageWriteBMP);
    return 0;
}
