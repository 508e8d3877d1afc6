/*
 * Checks the engine's error slot, which holds one error from its report until it is read. The
 * tests bring the engine to a chosen state, fill the slot through ErrorReport or ErrorSet, and
 * read it with Take. A read empties the slot, so a second Take shows whether anything else was
 * kept.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/error.h"
#include "engine_fixture.h"

namespace ox::test {
namespace {

using ErrorSlotTest = EngineTest;

EngineError Take()
{
    EngineError error{};
    return *ErrorGet(&error);
}

void ExpectError(const EngineError& error, std::int32_t pluginId, std::uint32_t code)
{
    EXPECT_EQ(error.pluginId, pluginId);
    EXPECT_EQ(error.code, code);
}

TEST_F(ErrorSlotTest, FirstErrorWinsUntilItIsRead)
{
    BringUpTo(kEngineStateStarted);
    ErrorReport(kPluginIdCore, kErrorDeviceRequestRefused);
    // The slot is already taken, so this report is dropped; the same call after the two reads is
    // kept.
    ErrorReport(2, 7);
    ExpectError(Take(), kPluginIdCore, kErrorDeviceRequestRefused);
    ExpectError(Take(), 0, kErrorNone);
    ErrorReport(2, 7);
    ExpectError(Take(), 2, 7);
}

TEST_F(ErrorSlotTest, CommonCodesAreKeptWithoutThePluginId)
{
    BringUpTo(kEngineStateStarted);
    // Out of memory is a common code, so it is stored with plug-in id 0 in place of kPluginIdCore.
    const EngineError error{kPluginIdCore, ErrorMakeCode(kErrorOutOfMemory, "ignored message", 64)};
    EXPECT_EQ(ErrorSet(&error), &error);
    ExpectError(Take(), 0, kErrorOutOfMemory);
}

TEST_F(ErrorSlotTest, SlotKeepsNothingBeforeTheFirstStartOrAfterClose)
{
    BringUpTo(kEngineStateOpened);
    ErrorReport(kPluginIdCore, kErrorDeviceRequestRefused);
    ExpectError(Take(), 0, kErrorNone);
    // Keeping errors begins with the first start, not with EngineOpen, and lasts through a stop
    // until the close.
    ASSERT_EQ(EngineStart(), 1);
    ASSERT_EQ(EngineStop(), 1);
    ErrorReport(kPluginIdCore, kErrorDeviceRequestRefused);  // still kept between stop and close
    ExpectError(Take(), kPluginIdCore, kErrorDeviceRequestRefused);
    ASSERT_EQ(EngineClose(), 1);
    ErrorReport(kPluginIdCore, kErrorDeviceRequestRefused);
    ExpectError(Take(), 0, kErrorNone);
    ASSERT_EQ(EngineOpen(&m_params), 1);  // a new instance: nothing is kept until the module opens again
    ErrorReport(kPluginIdCore, kErrorDeviceRequestRefused);
    ExpectError(Take(), 0, kErrorNone);
}

TEST_F(ErrorSlotTest, StartEmptiesTheSlot)
{
    BringUpTo(kEngineStateStarted);
    // Nothing reads this error, so only the restart can have removed it by the time Take runs.
    ErrorReport(kPluginIdCore, kErrorDeviceRequestRefused);
    ASSERT_EQ(EngineStop(), 1);
    ASSERT_EQ(EngineStart(), 1);
    ExpectError(Take(), 0, kErrorNone);
}

}  // namespace
}  // namespace ox::test
