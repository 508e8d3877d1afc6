/*
 * Camera chunks, made by the engine's own writer or put together byte by byte, are fed through the
 * camera reader and the resulting camera or error is checked. Chunk builds the hand-made streams,
 * and ReadChunk consumes the outer header before handing the rest to CameraStreamRead. A four-byte
 * plug-in takes part in the round trip; its registration stores the offset that Note later uses,
 * so registration has to come before a camera is touched through Note. The reader callback also
 * records the far plane it saw, which exposes the order of the read.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/camera_stream.h"
#include "engine/core/chunk.h"
#include "engine/core/error.h"
#include "engine/core/stream_typed.h"
#include "frame_camera_fixture.h"

namespace ox::test {

namespace {

constexpr std::uint32_t kNotePlugin = 0x1F3;
std::int32_t noteOffset = -1;
// The far clip distance the camera had when the plug-in's reader ran.
float farSeenByReader = 0.0f;

// The plug-in's word lives inside the camera's own memory, so the result is valid only after
// registration and while the camera exists.
std::uint32_t& Note(Camera* camera)
{
    return *reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(camera) + noteOffset);
}

class CameraStreamTest : public FrameCameraTest {
protected:
    void RegisterObjectPlugins() override
    {
        noteOffset = CameraRegisterPlugin(
            4, kNotePlugin,
            [](void* object, std::int32_t offset, std::int32_t) {
                *reinterpret_cast<std::uint32_t*>(static_cast<char*>(object) + offset) = 0;
                // The word starts at zero, which the size callback below reports as no data until
                // a test stores something through Note.
                return object;
            },
            nullptr, nullptr);
        ASSERT_GE(noteOffset, 0);
        CameraRegisterPluginStream(
            kNotePlugin,
            [](Stream* stream, std::int32_t, void* object, std::int32_t offset, std::int32_t) {
                farSeenByReader = static_cast<Camera*>(object)->farPlane;
                return StreamReadInt32(stream, static_cast<char*>(object) + offset, 4);
            },
            [](Stream* stream, std::int32_t, const void* object, std::int32_t offset, std::int32_t) {
                return StreamWriteInt32(stream, static_cast<const char*>(object) + offset, 4);
            },
            [](const void* object, std::int32_t offset, std::int32_t) -> std::int32_t {
                return *reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(object) + offset) ? 4 : 0;
            });
    }

    // Null stands for a wrong or missing outer header as well as a failed read. The stream is
    // closed on both paths, and a returned camera belongs to the caller.
    static Camera* ReadChunk(std::vector<std::uint8_t>& bytes)
    {
        Stream* stream = OpenReader(bytes);
        ChunkHeader header;
        Camera* camera = nullptr;
        if (StreamReadChunkHeader(stream, &header) && header.type == kChunkCamera) {
            camera = CameraStreamRead(stream);
        }
        StreamClose(stream, nullptr);
        return camera;
    }
};

// A camera chunk with the given struct size (extra bytes are zeros, missing ones cut off), the
// projection, and an empty extension chunk unless it is left out; near 0.5 and far 200 unless given.
std::vector<std::uint8_t> Chunk(std::uint32_t structSize, std::int32_t projection, bool extension = true,
                                float nearPlane = 0.5f, float farPlane = 200.0f)
{
    std::vector<std::uint8_t> fields;
    // The order is the record's layout: view window, view offset, near, far and fog distances.
    // With the projection word that makes 8 words, or 32 bytes.
    for (float value : {2.0f, 1.5f, 0.25f, -0.5f, nearPlane, farPlane, 100.0f}) {
        AppendFloat(fields, value);
    }
    AppendWord(fields, static_cast<std::uint32_t>(projection));
    // A size of 40 appends 8 zero bytes, while 16 keeps just the window and the offset. The struct
    // header carries the same size, so the chunk stays consistent in itself.
    fields.resize(structSize, 0);
    std::vector<std::uint8_t> body;
    AppendHeader(body, kChunkStruct, structSize);
    body.insert(body.end(), fields.begin(), fields.end());
    if (extension) {
        AppendHeader(body, kChunkExtension, 0);
    }
    std::vector<std::uint8_t> bytes;
    // The outer size covers everything after this header, so the body has to be complete first.
    AppendHeader(bytes, kChunkCamera, static_cast<std::uint32_t>(body.size()));
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

TEST_F(CameraStreamTest, RoundTripReproducesSettingsAndPluginData)
{
    Camera* camera = CameraCreate();
    const Vector2 window{1.5f, 0.75f};
    const Vector2 offset{0.1f, -0.2f};
    CameraSetViewWindow(camera, &window);
    CameraSetViewOffset(camera, &offset);
    CameraSetNearClipPlane(camera, 0.5f);
    CameraSetFarClipPlane(camera, 300.0f);
    camera->fogPlane = 150.0f;
    CameraSetProjection(camera, kCameraParallel);
    Note(camera) = 0xCA5E;

    // The 56 bytes are a 12-byte struct header, the 32-byte record and a 12-byte extension header.
    // The plug-in adds its own 12-byte header and 4 bytes of data because its note is not zero.
    EXPECT_EQ(CameraStreamGetSize(camera), 56u + 16u);
    Stream* writer = OpenWriter();
    ASSERT_EQ(CameraStreamWrite(camera, writer), camera);
    std::vector<std::uint8_t> bytes = CloseWriter(writer);
    EXPECT_EQ(bytes.size(), 12u + 56u + 16u);

    Camera* read = ReadChunk(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->viewWindow.x, 1.5f);
    EXPECT_EQ(read->viewWindow.y, 0.75f);
    // Neither this value nor depthScale has a place in the record, so the reader has to derive
    // them again from what it read.
    EXPECT_EQ(read->reciprocalViewWindow.y, camera->reciprocalViewWindow.y);
    EXPECT_EQ(read->viewOffset.x, 0.1f);
    EXPECT_EQ(read->viewOffset.y, -0.2f);
    EXPECT_EQ(read->nearPlane, 0.5f);
    EXPECT_EQ(read->farPlane, 300.0f);
    EXPECT_EQ(read->fogPlane, 150.0f);
    EXPECT_EQ(read->projection, kCameraParallel);
    EXPECT_EQ(read->depthScale, camera->depthScale);
    EXPECT_EQ(Note(read), 0xCA5Eu);
    // The plug-in reader saw the default far plane and not 300, so plug-in data is read before the
    // record's settings reach the camera.
    EXPECT_EQ(farSeenByReader, 10.0f);
    CameraDestroy(read);
    CameraDestroy(camera);
}

TEST_F(CameraStreamTest, LongerStructIsReadAsFarAsTheRecordGoes)
{
    std::vector<std::uint8_t> bytes = Chunk(40, kCameraPerspective);
    Camera* camera = ReadChunk(bytes);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->viewWindow.x, 2.0f);
    EXPECT_EQ(camera->fogPlane, 100.0f);
    CameraDestroy(camera);
}

TEST_F(CameraStreamTest, ReadStructReportsTheStructChunkSize)
{
    std::vector<std::uint8_t> bytes = Chunk(40, kCameraPerspective);
    Stream* stream = OpenReader(bytes);
    ChunkHeader header;
    ASSERT_NE(StreamReadChunkHeader(stream, &header), nullptr);
    CameraStreamStruct record;
    std::uint32_t bytesRead = 0;
    EXPECT_EQ(CameraStreamReadStruct(stream, &record, &bytesRead), &record);
    // The count includes the header: 12 + 40.
    EXPECT_EQ(bytesRead, 52u);
    EXPECT_EQ(record.farPlane, 200.0f);
    EXPECT_EQ(record.projection, kCameraPerspective);
    std::uint32_t next;
    // Finding the extension header here proves that the 8 bytes beyond the known record were
    // skipped too.
    EXPECT_EQ(StreamReadChunkHeaderInfo(stream, &next, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(next, kChunkExtension);
    StreamClose(stream, nullptr);
}

std::vector<std::uint8_t> WithOldVersion()
{
    std::vector<std::uint8_t> bytes = Chunk(32, kCameraPerspective);
    const std::uint32_t stamp = 0x380;
    // Byte 20 is the stamp of the struct header: 12 bytes of camera header, then the struct's type
    // and size words. The camera header keeps its good stamp, so it is the inner check that
    // refuses the chunk.
    std::memcpy(bytes.data() + 12 + 8, &stamp, 4);
    return bytes;
}

// The headers go on promising the full sizes; only the data behind them ends early.
std::vector<std::uint8_t> CutShort(std::vector<std::uint8_t> bytes, std::size_t length)
{
    bytes.resize(length);
    return bytes;
}

TEST_F(CameraStreamTest, BrokenChunksAreRefusedWithoutLeavingACamera)
{
    // The chunk cut to 40 bytes has two 12-byte headers and half of its record. The near plane
    // cases cover both limits: zero and a value equal to the far plane are refused, as are those
    // beyond them.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::uint32_t error;  // 0: any error
    } cases[] = {
        {"struct shorter than the record", Chunk(16, kCameraPerspective), kErrorRead},
        {"struct cut off", CutShort(Chunk(32, kCameraPerspective), 40), 0},
        {"version outside the accepted range", WithOldVersion(), kErrorBadChunkVersion},
        {"unknown projection", Chunk(32, 3), kErrorInvalidValue},
        {"extension chunk missing", Chunk(32, kCameraPerspective, false), 0},
        {"near plane at the eye", Chunk(32, kCameraPerspective, true, 0.0f, 200.0f), kErrorInvalidValue},
        {"near plane behind the eye", Chunk(32, kCameraParallel, true, -1.0f, 200.0f), kErrorInvalidValue},
        {"near plane at the far plane", Chunk(32, kCameraPerspective, true, 200.0f, 200.0f), kErrorInvalidValue},
        {"near plane beyond the far plane", Chunk(32, kCameraParallel, true, 300.0f, 200.0f), kErrorInvalidValue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case is const and ReadChunk takes a mutable reference, hence the copy.
        std::vector<std::uint8_t> bytes = c.bytes;
        EXPECT_EQ(ReadChunk(bytes), nullptr);
        const EngineError error = TakeError();
        if (c.error != 0) {
            EXPECT_EQ(error.code, c.error);
        } else {
            EXPECT_NE(error.code, 0u);
        }
        // A reader that fails after creating its camera has to destroy it again.
        EXPECT_EQ(LiveCameras(), 0);
    }
}

}  // namespace

}  // namespace ox::test
