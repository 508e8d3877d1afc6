/*
 * Takes the engine through init, plug-in registration, open and start, with two gaps in which a
 * derived fixture can add plug-ins or replace driver functions. The stream helpers turn a byte
 * vector into a readable stream and a written stream back into a byte vector. The append functions
 * build such input at the end of a vector, so calls must follow the order of the fields in the
 * data.
 */
#include "core_modules_fixture.h"

#include <cstring>

#include "engine/core/chunk_group.h"
#include "engine/core/engine_modules.h"
#include "engine/core/matrix.h"
#include "engine/core/matrix_module.h"
#include "engine/core/memory.h"
#include "engine/core/vector.h"

namespace ox::test {

namespace {

struct Module {
    CorePluginId id;
    std::int32_t size;
    PluginObjectConstructor open;
    PluginObjectDestructor close;
};

const Module kModules[] = {
    {kPluginIdVectors, sizeof(VectorModule), &VectorModuleOpen, &VectorModuleClose},
    {kPluginIdMatrices, sizeof(MatrixModule), &MatrixModuleOpen, &MatrixModuleClose},
    {kPluginIdStreams, sizeof(StreamModule), &StreamModuleOpen, &StreamModuleClose},
    {kPluginIdChunkGroups, sizeof(ChunkGroupModule), &ChunkGroupModuleOpen, &ChunkGroupModuleClose},
};

}  // namespace

void CoreModulesTest::SetUp()
{
    EngineTest::SetUp();
    ASSERT_EQ(EngineInit(LoggingMemoryFunctions(), 0, 0x400000), 1);
    for (const Module& module : kModules) {
        // A negative offset means the id is not registered yet; a module the engine already has is
        // left alone and not added twice.
        if (EngineGetPluginOffset(module.id) < 0) {
            ASSERT_GE(EngineRegisterPlugin(module.size, module.id, module.open, module.close), 0);
        }
    }
    RegisterPlugins();
    ASSERT_EQ(EngineOpen(&m_params), 1);
    InstallDriverFunctions();
    ASSERT_EQ(EngineStart(), 1);
    // Empties the error slot, so an error recorded during the bring-up is not taken for one the
    // test caused.
    TakeError();
}

EngineError CoreModulesTest::TakeError()
{
    EngineError error{};
    ErrorGet(&error);
    return error;
}

Stream* CoreModulesTest::OpenReader(std::vector<std::uint8_t>& bytes)
{
    StreamMemory memory{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
    return StreamOpen(kStreamTypeMemory, kStreamAccessRead, &memory);
}

Stream* CoreModulesTest::OpenWriter()
{
    return StreamOpen(kStreamTypeMemory, kStreamAccessWrite, nullptr);
}

std::vector<std::uint8_t> CoreModulesTest::CloseWriter(Stream* stream)
{
    StreamMemory memory{nullptr, 0};
    StreamClose(stream, &memory);
    // The bytes are copied out before the free, because the buffer returned by the close is the
    // caller's to release.
    std::vector<std::uint8_t> bytes(memory.buffer, memory.buffer + memory.length);
    MemoryFree(memory.buffer);
    return bytes;
}

void AppendWord(std::vector<std::uint8_t>& bytes, std::uint32_t word)
{
    // Lowest byte first whatever the host's byte order: 0x1C02002D is appended as 2D 00 02 1C.
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<std::uint8_t>(word >> shift));
    }
}

void AppendFloat(std::vector<std::uint8_t>& bytes, float value)
{
    std::uint32_t word;
    // Copies the bit pattern instead of converting the value: 1.0f becomes the word 0x3F800000.
    std::memcpy(&word, &value, 4);
    AppendWord(bytes, word);
}

void AppendHeader(std::vector<std::uint8_t>& bytes, std::uint32_t type, std::uint32_t size)
{
    AppendWord(bytes, type);
    AppendWord(bytes, size);
    AppendWord(bytes, 0x1C02002D);
}

}  // namespace ox::test
