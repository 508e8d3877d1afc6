/*
 * Enters the BMP and then the PNG reader in the format registry; a failed PNG registration leaves
 * BMP registered.
 */
#include "engine/toolkits/image_file_readers.h"

#include "engine/core/image_formats.h"
#include "engine/toolkits/bmp_image_file.h"
#include "engine/toolkits/png_image_file.h"

namespace ox {

bool ImageRegisterFileReaders()
{
    return ImageRegisterFileFormat("bmp", &ImageReadBMP, nullptr) != 0 &&
           ImageRegisterFileFormat("png", &ImageReadPNG, nullptr) != 0;
}

}  // namespace ox
