/*
 * Writes a texture dictionary to a stream and reads it back. Writing works out the sizes first,
 * since each chunk header states its body's size, then sends the struct, the textures and the
 * plug-in data in that order, and reading expects the same order. The driver handles a texture's
 * native part through standard functions, while the plug-in registries handle the extension data.
 * On reading, each texture's body is seen through a window stream that ends with its chunk, and
 * any failure destroys the whole dictionary.
 */
#include "engine/core/texture_dictionary_stream.h"

#include <algorithm>

#include "engine/core/chunk.h"
#include "engine/core/device.h"
#include "engine/core/engine_instance.h"
#include "engine/core/error.h"
#include "engine/core/plugin_registry_stream.h"
#include "engine/core/standard_functions.h"
#include "engine/core/stream_typed.h"
#include "engine/core/struct_chunk.h"

namespace ox {

namespace {

constexpr std::uint32_t kStructBodySize = 4;
constexpr std::uint32_t kMaxTextures = 0xFFFF;

// The driver's device id; 0 (any device) when the driver does not tell.
std::uint32_t DeviceId()
{
    const DeviceRequestHandler handler = engineInstance->deviceRecord.requestHandler;
    std::uint32_t id = 0;
    if (handler == nullptr || handler(kDeviceRequestDeviceIdentifier, &id, nullptr, 0) == 0) {
        return 0;
    }
    return id & 0xFF;
}

// The dictionary stores no count that could be read here, so the list is walked to its head; an
// empty one gives 0.
std::uint32_t TextureCount(const TextureDictionary* dictionary)
{
    std::uint32_t count = 0;
    for (const ListLink* link = dictionary->textures.next; link != &dictionary->textures; link = link->next) {
        ++count;
    }
    return count;
}

// The native-texture chunk's body: the driver's part and the texture's extension chunk.
bool NativeChunkSize(Texture* texture, std::uint32_t* size)
{
    std::uint32_t nativeSize = 0;
    if (StandardFunctionCall(kStandardNativeTextureGetSize, &nativeSize, texture, 0) == 0) {
        return false;
    }
    *size = nativeSize + kChunkHeaderSize +
            static_cast<std::uint32_t>(PluginRegistryGetDataChunksSize(TextureRegistry(), texture));
    return true;
}

// The size has to be known before the header goes out, and the steps run strictly in file order.
// The first failure ends the chain, and what was written before it stays in the stream.
bool WriteTexture(Texture* texture, Stream* stream)
{
    std::uint32_t size = 0;
    return NativeChunkSize(texture, &size) &&
           StreamWriteChunkHeader(stream, kChunkNativeTexture, size, kChunkWriteVersion, kChunkWriteBuild) &&
           StandardFunctionCall(kStandardNativeTextureWrite, stream, texture, static_cast<std::int32_t>(size)) != 0 &&
           PluginRegistryWriteDataChunks(TextureRegistry(), stream, texture) != nullptr;
}

// The body of one native-texture chunk as a stream of its own: reads stop at the chunk's end, so
// that a body that claims more than its chunk holds is refused instead of eating the next chunk.
struct ChunkWindow {
    Stream* outer;
    std::uint32_t remaining;
};

// A read longer than the window is cut to what remains. With 10 bytes left and 16 asked for, 10
// are read, the end-of-stream error is reported and 10 is returned. When the outer stream itself
// comes up short, no error is added here.
std::uint32_t WindowRead(void* data, void* buffer, std::uint32_t length)
{
    auto* window = static_cast<ChunkWindow*>(data);
    const std::uint32_t allowed = std::min(length, window->remaining);
    const std::uint32_t read = StreamRead(window->outer, buffer, allowed);
    window->remaining -= read;
    if (read == allowed && allowed < length) {
        ErrorReport(kPluginIdCore, kErrorEndOfStream);
    }
    return read;
}

// Unlike a read, a skip past the window's end is refused whole: nothing is consumed and the
// remaining count keeps its value.
int WindowSkip(void* data, std::uint32_t length)
{
    auto* window = static_cast<ChunkWindow*>(data);
    if (length > window->remaining) {
        ErrorReport(kPluginIdCore, kErrorEndOfStream);
        return 0;
    }
    if (StreamSkip(window->outer, length) == nullptr) {
        return 0;
    }
    // Lowered only after the outer skip has worked, as ReadTexture relies on this count to find
    // the chunk's end.
    window->remaining -= length;
    return 1;
}

Texture* ReadTextureBody(Stream* body, std::uint32_t size)
{
    Texture* texture = nullptr;
    if (StandardFunctionCall(kStandardNativeTextureRead, body, &texture, static_cast<std::int32_t>(size)) == 0 ||
        texture == nullptr) {
        return nullptr;
    }
    // The extension data follows the native part in the same window. The texture already exists by
    // now, so a failure here must destroy it.
    if (PluginRegistryReadDataChunks(TextureRegistry(), body, texture) == nullptr) {
        TextureDestroy(texture);
        return nullptr;
    }
    return texture;
}

// Whatever a body leaves unread is skipped, so the next texture is read from its own chunk.
Texture* ReadTexture(Stream* stream)
{
    std::uint32_t size = 0;
    if (!StreamFindChunk(stream, kChunkNativeTexture, &size, nullptr)) {
        return nullptr;
    }
    // The window lives on this call's stack, so the body stream that points to it is closed before
    // returning. The window keeps counting in its own variable, which can still be read after that
    // close.
    ChunkWindow window{stream, size};
    const StreamCustom windowFunctions{nullptr, &WindowRead, nullptr, &WindowSkip, &window};
    Stream body;
    StreamInitialize(&body, 0, kStreamTypeCustom, kStreamAccessRead, &windowFunctions);
    Texture* texture = ReadTextureBody(&body, size);
    StreamClose(&body, nullptr);
    if (texture != nullptr && StreamSkip(stream, window.remaining) == nullptr) {
        TextureDestroy(texture);
        return nullptr;
    }
    return texture;
}

TextureDictionary* Answer(TextureDictionaryReadStatus* status, TextureDictionaryReadStatus value,
                          TextureDictionary* dictionary)
{
    if (status != nullptr) {
        *status = value;
    }
    return dictionary;
}

}  // namespace

// Counts what follows the dictionary's own header: the struct with its header, the plug-in data
// with its header, and a header and body for each texture. Even an empty dictionary gives two
// headers plus 4 bytes, so 0 is free to mean failure.
std::uint32_t TextureDictionaryStreamGetSize(const TextureDictionary* dictionary)
{
    std::uint32_t size =
        kChunkHeaderSize + kStructBodySize + kChunkHeaderSize +
        static_cast<std::uint32_t>(PluginRegistryGetDataChunksSize(TextureDictionaryRegistry(), dictionary));
    for (ListLink* link = dictionary->textures.next; link != &dictionary->textures; link = link->next) {
        std::uint32_t chunk = 0;
        if (!NativeChunkSize(TextureFromDictionaryLink(link), &chunk)) {
            return 0;
        }
        size += kChunkHeaderSize + chunk;
    }
    return size;
}

const TextureDictionary* TextureDictionaryStreamWrite(const TextureDictionary* dictionary, Stream* stream)
{
    const std::uint32_t count = TextureCount(dictionary);
    // The count gets only the low 16 bits of the struct's word; 65536 would spill into the device
    // id.
    if (count > kMaxTextures) {
        ErrorReport(kPluginIdCore, kErrorInvalidValue);
        return nullptr;
    }
    // Asked for before the first write, so that a texture whose size cannot be had leaves the
    // stream untouched.
    const std::uint32_t size = TextureDictionaryStreamGetSize(dictionary);
    if (size == 0) {
        return nullptr;
    }
    // The count goes in the low half and the device id in the high half: 3 textures for device 2
    // give 0x00020003.
    const std::uint32_t word = count | DeviceId() << 16;
    if (!StreamWriteChunkHeader(stream, kChunkTextureDictionary, size, kChunkWriteVersion, kChunkWriteBuild) ||
        !StreamWriteChunkHeader(stream, kChunkStruct, kStructBodySize, kChunkWriteVersion, kChunkWriteBuild) ||
        !StreamWriteInt32(stream, &word, sizeof word)) {
        return nullptr;
    }
    for (ListLink* link = dictionary->textures.next; link != &dictionary->textures; link = link->next) {
        if (!WriteTexture(TextureFromDictionaryLink(link), stream)) {
            return nullptr;
        }
    }
    return PluginRegistryWriteDataChunks(TextureDictionaryRegistry(), stream, dictionary) != nullptr ? dictionary
                                                                                                     : nullptr;
}

TextureDictionary* TextureDictionaryStreamRead(Stream* stream, TextureDictionaryReadStatus* status)
{
    using Status = TextureDictionaryReadStatus;
    std::uint32_t word = 0;
    std::uint32_t bytesRead = 0;
    if (StreamReadStructChunk(stream, &word, sizeof word, &bytesRead) == nullptr) {
        ErrorReport(kPluginIdCore, kErrorRead);
        return Answer(status, Status::Refused, nullptr);
    }
    const std::uint32_t count = word & 0xFFFF;
    const std::uint32_t storedId = word >> 16;
    const std::uint32_t deviceId = DeviceId();
    // An id of 0 on either side matches any driver. On a mismatch no texture chunk has been read
    // yet, so a caller that goes on with the same stream has to pass over the rest of the
    // dictionary itself.
    if (deviceId != 0 && storedId != 0 && deviceId != storedId) {
        return Answer(status, Status::OtherDevice, nullptr);
    }
    TextureDictionary* dictionary = TextureDictionaryCreate();
    if (dictionary == nullptr) {
        return Answer(status, Status::Refused, nullptr);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        Texture* texture = ReadTexture(stream);
        if (texture == nullptr) {
            // This also takes care of the textures read so far, as they were added to the
            // dictionary one by one.
            TextureDictionaryDestroy(dictionary);
            ErrorReport(kPluginIdCore, kErrorRead);
            return Answer(status, Status::Refused, nullptr);
        }
        // Each texture goes to the front of the list, so textures A, B, C in the file are listed
        // as C, B, A.
        TextureDictionaryAddTexture(dictionary, texture);
    }
    if (PluginRegistryReadDataChunks(TextureDictionaryRegistry(), stream, dictionary) == nullptr) {
        TextureDictionaryDestroy(dictionary);
        ErrorReport(kPluginIdCore, kErrorRead);
        return Answer(status, Status::Refused, nullptr);
    }
    return Answer(status, Status::Read, dictionary);
}

}  // namespace ox
