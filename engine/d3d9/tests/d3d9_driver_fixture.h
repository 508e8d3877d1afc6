#pragma once
// The engine opened on the driver over the null back end, on a display the test scripts first.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/engine_instance.h"
#include "engine/d3d9/d3d9_device.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "platform/d3d9/null/null_device.h"
#include "platform/d3d9/null/null_display.h"

namespace ox::testing {

class D3D9DriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("SKARNHOLM_VIDEO", "null", 1);
        EngineSetDriver(D3D9GetEngineDriver());
        ASSERT_EQ(EngineInit(nullptr, 0, 0x400000), 1);
    }

    void TearDown() override
    {
        if (engineInstance->state == kEngineStateStarted) {
            EXPECT_EQ(EngineStop(), 1);
        }
        if (engineInstance->state == kEngineStateOpened) {
            EXPECT_EQ(EngineClose(), 1);
        }
        EXPECT_EQ(EngineTerm(), 1);
        d3d9Device.releaseCallback = nullptr;
        d3d9Device.restoreCallback = nullptr;
    }

    // Opens the engine on the display as scripted so far.
    void Open() { ASSERT_EQ(EngineOpen(&m_params), 1); }
    void Start()
    {
        Open();
        ASSERT_EQ(EngineStart(), 1);
    }

    int Request(std::int32_t code, void* out = nullptr, std::int32_t argument = 0, void* in = nullptr)
    {
        return D3D9HandleDeviceRequest(code, out, in, argument);
    }

    static d3d9::NullAdapter& Adapter(std::size_t index = 0) { return d3d9::MutableNullDisplay().adapters.at(index); }
    static d3d9::NullDevice& Null() { return *d3d9::NullDevice::From(d3d9Device.device); }
    static std::size_t Count(const std::string& method) { return Null().Calls().Count(method); }

    // The calls of one method whose first argument is the given number (a state code, a stage...).
    static std::size_t CountWith(const std::string& method, std::uint64_t first)
    {
        std::size_t count = 0;
        for (const d3d9::RecordedCall& call : Null().Calls().Named(method)) {
            count += !call.arguments.empty() && call.arguments[0] == first;
        }
        return count;
    }

    d3d9::ScopedNullDisplay m_display{d3d9::DefaultNullDisplay()};
    EngineOpenParams m_params{nullptr};
};

}  // namespace ox::testing
