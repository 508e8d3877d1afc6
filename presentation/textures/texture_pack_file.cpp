/*
 * Loads the texture dictionary from its file and saves it back. Reading opens the file as an
 * engine stream, looks for a dictionary chunk and translates the engine's verdict into the status
 * the caller gets. Saving first serialises the whole dictionary into memory and replaces the file
 * only when that worked, so a half-written dictionary never reaches the disk.
 */
#include "presentation/textures/texture_pack_file.h"

#include "base/config_file_replace.h"
#include "engine/core/chunk.h"
#include "engine/core/memory.h"
#include "engine/core/stream.h"
#include "engine/core/texture_dictionary_stream.h"
#include "platform/win32/posix_path.h"

#include <string>

namespace gd {

const char* const kTexturePackPath = ".//data//textures//textures.pak";

namespace {

ETextureFileStatus FileStatus(ox::TextureDictionaryReadStatus status)
{
    switch (status) {
    case ox::TextureDictionaryReadStatus::Read:
        return kTextureFileRead;
    case ox::TextureDictionaryReadStatus::OtherDevice:
        return kTextureFileOtherDevice;
    case ox::TextureDictionaryReadStatus::Refused:
        break;
    }
    // Placed after the switch so that a status outside the three enumerators also counts as
    // refused.
    return kTextureFileRefused;
}

// The dictionary chunk as the bytes of a file; false when the engine cannot write it.
bool WriteDictionary(const ox::TextureDictionary* dictionary, std::string* contents)
{
    ox::Stream* stream = ox::StreamOpen(ox::kStreamTypeMemory, ox::kStreamAccessWrite, nullptr);
    if (!stream) {
        return false;
    }
    const bool written = ox::TextureDictionaryStreamWrite(dictionary, stream) != nullptr;
    // The stream is closed even after a failed write, because closing is what hands over the
    // buffer. The buffer then belongs to this function and must go back through MemoryFree.
    ox::StreamMemory memory{nullptr, 0};
    ox::StreamClose(stream, &memory);
    if (!memory.buffer) {
        return false;
    }
    // Copied by length, since binary chunk data may contain zero bytes.
    contents->assign(reinterpret_cast<const char*>(memory.buffer), memory.length);
    ox::MemoryFree(memory.buffer);
    return written;
}

}  // namespace

STexturePackRead ReadTexturePack()
{
    ox::Stream* stream = ox::StreamOpen(ox::kStreamTypeFileName, ox::kStreamAccessRead, kTexturePackPath);
    if (!stream) {
        return {nullptr, kTextureFileMissing};
    }
    // A file that opens but holds no dictionary chunk keeps this refused status.
    STexturePackRead read{nullptr, kTextureFileRefused};
    if (ox::StreamFindChunk(stream, ox::kChunkTextureDictionary, nullptr, nullptr)) {
        ox::TextureDictionaryReadStatus status = ox::TextureDictionaryReadStatus::Refused;
        read.pDictionary = ox::TextureDictionaryStreamRead(stream, &status);
        read.eStatus = FileStatus(status);
    }
    ox::StreamClose(stream, nullptr);
    return read;
}

bool SaveTexturePack(const ox::TextureDictionary* dictionary)
{
    std::string contents;
    // The engine's file system serves the folder the game started in, which is the working folder.
    return WriteDictionary(dictionary, &contents) &&
           ReplaceFileContents(win32::ToPosixPath(kTexturePackPath), contents);
}

}  // namespace gd
