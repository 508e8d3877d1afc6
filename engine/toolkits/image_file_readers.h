#pragma once
// The image readers the game registers with the engine's image-format registry at start.

namespace ox {

// Registers ImageReadBMP for "bmp", then ImageReadPNG for "png", without writers; true when both are
// registered (the second is not tried when the first fails).
bool ImageRegisterFileReaders();

}  // namespace ox
