#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/error.h"
#include "engine/core/stream.h"
#include "engine_fixture.h"

namespace ox::test {

// A started engine with the vector, matrix, stream and chunk-group modules open, whether or not the
// core's own registration lists them yet.
class CoreModulesTest : public EngineTest {
protected:
    void SetUp() override;
    // Called between engine initialisation and open, where plug-ins register.
    virtual void RegisterPlugins() {}
    // Called between engine open and start, where fake standard functions replace the driver's, so
    // that what modules make at start (the logo raster) is made and destroyed by the same fake.
    virtual void InstallDriverFunctions() {}

    // Reads and clears the error slot.
    static EngineError TakeError();

    // A memory stream reading the given bytes; the bytes must outlive the stream.
    static Stream* OpenReader(std::vector<std::uint8_t>& bytes);
    static Stream* OpenWriter();
    // Closes a written memory stream and returns its bytes.
    static std::vector<std::uint8_t> CloseWriter(Stream* stream);
};

// Little-endian words, as the engine's files hold them.
void AppendWord(std::vector<std::uint8_t>& bytes, std::uint32_t word);
void AppendFloat(std::vector<std::uint8_t>& bytes, float value);
// A chunk header with the stamp of version 0x37002, build 45.
void AppendHeader(std::vector<std::uint8_t>& bytes, std::uint32_t type, std::uint32_t size);

}  // namespace ox::test
