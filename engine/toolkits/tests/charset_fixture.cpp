/*
 * Starts the engine on a driver made of plain functions that write down what the charset asks of
 * it. The engine reaches them through kDriver: HandleRequest hands out the device record with the
 * render-state and draw slots, and the table of standard functions. What they receive gathers in
 * one shared record, which tests read and steer through CharsetDriver. SetUp clears that record
 * and brings the engine, the batch and the camera up in turn, and TearDown takes them down again.
 */
#include "engine/toolkits/tests/charset_fixture.h"

#include "engine/core/camera.h"
#include "engine/core/device.h"
#include "engine/core/engine.h"
#include "engine/core/engine_instance.h"
#include "engine/core/error.h"
#include "engine/core/raster.h"
#include "engine/core/standard_functions.h"
#include "engine/core/tests/immediate_3d_fake_driver.h"
#include "engine/toolkits/tests/image_raster_format_answer.h"

namespace ox::testing {

namespace {

// Kept at file level because callbacks such as SetState receive nothing that could lead them to
// the running test.
CharsetDriverRecord record;

int Accept(void*, void*, std::int32_t)
{
    return 1;
}

// The type comes from the creation flags, as a driver records it.
int CreateRaster(void*, void* in, std::int32_t flags)
{
    if (record.refuseRasterCreate) {
        return 0;
    }
    static_cast<Raster*>(in)->type = static_cast<std::uint8_t>(flags & kRasterTypeMask);
    return 1;
}

int RasterFromImage(void*, void* in, std::int32_t)
{
    if (record.refuseRasterFromImage) {
        return 0;
    }
    const auto* image = static_cast<const Image*>(in);
    // Only the charset's palettised image is kept, not the logo the engine makes at start.
    if (image->palette == nullptr) {
        return 1;
    }
    RecordedImage& kept = record.image;
    kept.width = image->width;
    kept.height = image->height;
    kept.pixels.clear();
    for (std::int32_t y = 0; y < image->height; ++y) {
        // Rows are stepped by stride but copied by width, so the kept pixels have no gaps and can
        // be indexed as y * width + x.
        const std::uint8_t* row = image->pixels + y * image->stride;
        kept.pixels.insert(kept.pixels.end(), row, row + image->width);
    }
    kept.palette[0] = image->palette[0];
    kept.palette[1] = image->palette[1];
    return 1;
}

// The raster state is a pointer; the others are 32-bit words.
int GetState(std::int32_t state, void* out)
{
    record.statesRead.push_back(state);
    // A state that was never set is created here and reads as 0.
    const std::uintptr_t value = record.states[state];
    // Writing a pointer-sized value for the other states would overrun a caller's 32-bit variable.
    if (state == 1) {
        *static_cast<std::uintptr_t*>(out) = value;
    } else {
        *static_cast<std::uint32_t*>(out) = static_cast<std::uint32_t>(value);
    }
    return 1;
}

int SetState(std::int32_t state, void* value)
{
    const auto word = reinterpret_cast<std::uintptr_t>(value);
    record.stateChanges.push_back(RecordedStateChange{state, word});
    record.states[state] = word;
    return 1;
}

int DrawIndexed(std::int32_t type, Immediate2DVertex* vertices, std::int32_t count, std::uint16_t* indices,
                std::int32_t indexCount)
{
    // Vertices and indices are copied, so the record stays valid when the caller reuses its
    // buffers for the next draw.
    record.draws.push_back(RecordedDraw{type, std::vector<Immediate2DVertex>(vertices, vertices + count),
                                        std::vector<std::uint16_t>(indices, indices + indexCount), record.states[1]});
    return 1;
}

// Declared ahead because kRecord holds this function's address while its body copies kRecord out.
int HandleRequest(std::int32_t request, void* out, void*, std::int32_t argument);

constexpr DeviceRecord kRecord{
    1.0f,    &HandleRequest, kCharsetTestNearDepth, 1.0f,         &SetState, &GetState, nullptr,
    nullptr, nullptr,        &DrawIndexed,          {0, 0, 0, 0},
};

int HandleRequest(std::int32_t request, void* out, void*, std::int32_t argument)
{
    if (request == kDeviceRequestGetDeviceRecord) {
        *static_cast<DeviceRecord*>(out) = kRecord;
    } else if (request == kDeviceRequestStandardFunctions) {
        // `argument` is the number of slots in the table. All of them get Accept first and the
        // recording functions then replace three, so the order matters.
        auto* table = static_cast<StandardFunction*>(out);
        for (std::int32_t i = 0; i < argument; ++i) {
            table[i] = &Accept;
        }
        table[kStandardRasterCreate] = &CreateRaster;
        table[kStandardRasterFromImage] = &RasterFromImage;
        table[kStandardImageFindRasterFormat] = &AnswerImageRasterFormat;
    }
    return 1;
}

const DeviceRecord* GetRecord()
{
    return &kRecord;
}

int Attach()
{
    return 1;
}

constexpr EngineDriver kDriver = test::FakeEngineDriver(&GetRecord, &Attach);

}  // namespace

CharsetDriverRecord& CharsetDriver()
{
    return record;
}

void CharsetTest::SetUp()
{
    // Cleared before the engine starts, so neither draws nor refusal flags carry over from an
    // earlier test.
    record = CharsetDriverRecord{};
    EngineSetDriver(&kDriver);
    ASSERT_EQ(EngineInit(nullptr, 0, 0), 1);
    EngineOpenParams params{nullptr};
    ASSERT_EQ(EngineOpen(&params), 1);
    ASSERT_EQ(EngineStart(), 1);
    ASSERT_EQ(CharsetBufferOpen(), 1);
    m_camera = CameraCreate();
    ASSERT_NE(m_camera, nullptr);
    m_camera->frameBuffer = RasterCreate(kScreenWidth, kScreenHeight, 0, kRasterTypeCamera);
    ASSERT_NE(m_camera->frameBuffer, nullptr);
    // The print tests expect a reciprocalW of 2, which is 1 / 0.5.
    m_camera->nearPlane = 0.5f;
    engineInstance->currentCamera = m_camera;
    // Takes out an error that starting up may have left, so a test's first TakeErrorCode sees only
    // its own.
    EngineError stale{};
    ErrorGet(&stale);
}

void CharsetTest::TearDown()
{
    CharsetBufferClose();
    // The engine must not keep pointing at a camera that is about to be destroyed.
    engineInstance->currentCamera = nullptr;
    // TearDown also runs when an assertion ended SetUp early, and the camera may not exist then.
    if (m_camera != nullptr) {
        RasterDestroy(m_camera->frameBuffer);
        CameraDestroy(m_camera);
    }
    EngineStop();
    EngineClose();
    EngineTerm();
}

Charset* CharsetTest::MakeCharset()
{
    const ColorRGBA white{255, 255, 255, 255};
    const ColorRGBA clear{0, 0, 0, 0};
    return CharsetCreate(&white, &clear);
}

std::uint32_t CharsetTest::TakeErrorCode()
{
    EngineError error{};
    ErrorGet(&error);
    return error.code == kErrorNone ? 0 : error.code;
}

}  // namespace ox::testing
