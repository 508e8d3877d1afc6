/*
 * Stands in for a device driver and an allocator, so the engine's life cycle can run without
 * hardware while its requests and memory use are recorded. EngineInit attaches kDriver, the engine
 * reaches HandleRequest through the device record, and the memory functions write to memoryLog.
 * Both records are globals shared by the tests, so SetUp replaces them. It must run before
 * BringUpTo, because it also installs the driver.
 */
#include "engine_fixture.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/image.h"
#include "engine/core/raster.h"
#include "engine/core/standard_functions.h"
#include "immediate_3d_fake_driver.h"

namespace ox::test {

namespace {

FakeDriver fakeDriver;
MemoryLog memoryLog;

int AcceptStandardFunction(void*, void*, std::int32_t)
{
    return 1;
}

// Rasters made at start (the logo) need a real size: the image's own.
int AnswerImageRasterFormat(void* out, void* in, std::int32_t rasterType)
{
    auto* description = static_cast<Raster*>(out);
    const auto* image = static_cast<const Image*>(in);
    description->width = image->width;
    description->height = image->height;
    description->depth = image->depth;
    description->type = static_cast<std::uint8_t>(rasterType);
    return 1;
}

// Declared ahead because kRecord holds the function's address while the function itself copies
// kRecord out.
int HandleRequest(std::int32_t request, void* out, void*, std::int32_t argument);

constexpr DeviceRecord kRecord{
    2.2f, &HandleRequest, 0.0f, 1.0f, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {0, 0, 0, 0},
};

int HandleRequest(std::int32_t request, void* out, void*, std::int32_t argument)
{
    // Logged before the refusal check, so a refused request still appears in the list.
    fakeDriver.requests.push_back(request);
    if (fakeDriver.refused.count(request) != 0) {
        return 0;
    }
    switch (request) {
    case kDeviceRequestGetDeviceRecord:
        *static_cast<DeviceRecord*>(out) = kRecord;
        return 1;
    case kDeviceRequestStandardFunctions:
        // Fills as many slots as the engine asks for, so none is left null. Only the raster format
        // query needs a real answer; the others just report success.
        for (std::int32_t i = 0; i < argument; ++i) {
            static_cast<StandardFunction*>(out)[i] =
                i == kStandardImageFindRasterFormat ? &AnswerImageRasterFormat : &AcceptStandardFunction;
        }
        return 1;
    case kDeviceRequestOpen:
    case kDeviceRequestClose:
    case kDeviceRequestStart:
    case kDeviceRequestStop:
    case kDeviceRequestFinishStart:
    case kDeviceRequestBeginStop:
        return 1;
    // Sub-system and video requests end up here, which lets tests see what the engine does with a
    // driver that lacks them.
    default:
        return 0;
    }
}

const DeviceRecord* GetRecord()
{
    return &kRecord;
}

int Attach()
{
    ++fakeDriver.attachCalls;
    return fakeDriver.attachResult;
}

constexpr EngineDriver kDriver = FakeEngineDriver(&GetRecord, &Attach);

void* LogAlloc(std::size_t size, MemoryHint hint)
{
    // A forced failure leaves the lists and the live count untouched.
    if (memoryLog.failAlloc) {
        return nullptr;
    }
    memoryLog.allocHints.push_back(hint);
    memoryLog.allocSizes.push_back(size);
    void* block = std::malloc(size);
    memoryLog.live += block != nullptr ? 1 : 0;
    return block;
}

void LogFree(void* block)
{
    // Freeing null does not change the count, which matches LogAlloc counting only blocks it
    // really obtained.
    memoryLog.live -= block != nullptr ? 1 : 0;
    std::free(block);
}

void* LogRealloc(void* block, std::size_t size, MemoryHint hint)
{
    if (memoryLog.failRealloc) {
        return nullptr;
    }
    memoryLog.allocHints.push_back(hint);
    memoryLog.allocSizes.push_back(size);
    // Resizing swaps one live block for another, so the count rises only when block is null and
    // realloc acts as malloc.
    memoryLog.live += block == nullptr ? 1 : 0;
    return std::realloc(block, size);
}

void* LogCalloc(std::size_t count, std::size_t size, MemoryHint hint)
{
    // Goes through LogAlloc so that failAlloc, the lists and the live count cover zeroed blocks
    // too; the logged size is the product.
    void* block = LogAlloc(count * size, hint);
    if (block != nullptr) {
        std::memset(block, 0, count * size);
    }
    return block;
}

constexpr MemoryFunctions kLoggingFunctions{&LogAlloc, &LogFree, &LogRealloc, &LogCalloc};

// Steps down one state at a time, reading the state afresh before each call, so a started engine
// passes through all three. Refusals are cleared first, or a refused close would leave the engine
// open.
void Unwind()
{
    fakeDriver.refused.clear();
    if (CurrentState() == kEngineStateStarted) {
        EngineStop();
    }
    if (CurrentState() == kEngineStateOpened) {
        EngineClose();
    }
    if (CurrentState() == kEngineStateInitialised) {
        EngineTerm();
    }
}

}  // namespace

FakeDriver& Driver()
{
    return fakeDriver;
}

MemoryLog& Memory()
{
    return memoryLog;
}

const MemoryFunctions* LoggingMemoryFunctions()
{
    return &kLoggingFunctions;
}

EngineState CurrentState()
{
    return engineInstance != nullptr ? engineInstance->state : kEngineStateNone;
}

void EngineTest::SetUp()
{
    // The old engine must be gone before the log is reset, or its frees would push the new live
    // count below zero.
    Unwind();
    fakeDriver = FakeDriver{};
    FakeImmediate3DRecord() = FakeImmediate3D{};
    memoryLog = MemoryLog{};
    EngineSetDriver(&kDriver);
}

void EngineTest::TearDown()
{
    memoryLog.failAlloc = false;
    memoryLog.failRealloc = false;
    Unwind();
    EXPECT_EQ(CurrentState(), kEngineStateNone);
    // The driver's immediate record outlives the test: what the test drew or made fail goes with it.
    FakeImmediate3DRecord() = FakeImmediate3D{};
}

void EngineTest::BringUpTo(EngineState state, std::uint32_t flags)
{
    ASSERT_EQ(EngineInit(LoggingMemoryFunctions(), flags, 0x400000), 1);
    // The comparisons rely on the states being ordered initialised, opened, started.
    if (state >= kEngineStateOpened) {
        ASSERT_EQ(EngineOpen(&m_params), 1);
    }
    if (state >= kEngineStateStarted) {
        ASSERT_EQ(EngineStart(), 1);
    }
    // Drops the requests of the bring-up, so a test sees only those it causes itself.
    fakeDriver.requests.clear();
}

}  // namespace ox::test
