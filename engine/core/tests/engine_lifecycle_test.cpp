/*
 * Checks the engine's state, the requests sent to the driver and the plug-ins opened and closed,
 * in complete runs and when the driver or a plug-in refuses. The logged plug-ins write to the
 * shared events list and the fake driver keeps its requests, so tests compare whole sequences as
 * well as return values. Plug-ins are registered after EngineInit and before EngineOpen, and they
 * open in EngineStart and close in EngineStop.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/engine_instance.h"
#include "engine/core/error.h"
#include "engine_fixture.h"

namespace ox::test {
namespace {

using Requests = std::vector<std::int32_t>;

// Engine plug-ins that log their opens and closes; the one named in failingOpen refuses to open.
std::vector<std::string> events;
// Once cleared it matches no plug-in, because each name is one letter long.
std::string failingOpen;

// The constructor signature carries no name, so the letter is a template argument, and each letter
// yields a function with its own address. The event is logged before the result is chosen, so a
// failing open is in the list too.
template <char Name> void* LoggedOpen(void* instance, std::int32_t, std::int32_t)
{
    events.push_back(std::string("open ") + Name);
    return failingOpen == std::string(1, Name) ? nullptr : instance;
}

template <char Name> void* LoggedClose(void* instance, std::int32_t, std::int32_t)
{
    events.push_back(std::string("close ") + Name);
    return instance;
}

class EngineLifecycleTest : public EngineTest {
protected:
    void SetUp() override
    {
        // The base class comes first: if it has to stop an engine left running, that may close
        // logged plug-ins, and their events must be cleared as well.
        EngineTest::SetUp();
        events.clear();
        failingOpen.clear();
    }

    void RegisterLoggedPlugins()
    {
        ASSERT_GE(EngineRegisterPlugin(4, 0x1A, &LoggedOpen<'A'>, &LoggedClose<'A'>), 0);
        ASSERT_GE(EngineRegisterPlugin(4, 0x1B, &LoggedOpen<'B'>, &LoggedClose<'B'>), 0);
        ASSERT_GE(EngineRegisterPlugin(4, 0x1C, &LoggedOpen<'C'>, &LoggedClose<'C'>), 0);
    }

    static EngineError TakeError()
    {
        EngineError error{};
        return *ErrorGet(&error);
    }
};

TEST_F(EngineLifecycleTest, WholeRunSendsTheRequestsInOrderAndOpensModulesInRegistrationOrder)
{
    ASSERT_EQ(EngineInit(LoggingMemoryFunctions(), 0, 0x400000), 1);
    EXPECT_EQ(Driver().attachCalls, 1);
    RegisterLoggedPlugins();
    EXPECT_EQ(EngineOpen(&m_params), 1);
    EXPECT_EQ(EngineGetOpenCount(), 1);
    EXPECT_EQ(EngineStart(), 1);
    EXPECT_EQ(CurrentState(), kEngineStateStarted);
    EXPECT_EQ(EngineStop(), 1);
    EXPECT_EQ(EngineClose(), 1);
    EXPECT_EQ(EngineGetOpenCount(), 0);
    EXPECT_EQ(EngineTerm(), 1);
    // In order: 4 device record, 0 open, 11 standard functions, 2 start, 17 finish start, 18 begin
    // stop, 3 stop, 1 close.
    EXPECT_EQ(Driver().requests, (Requests{4, 0, 11, 2, 17, 18, 3, 1}));
    // Closing runs backwards, so a module still finds those registered before it open while it
    // closes.
    EXPECT_EQ(events, (std::vector<std::string>{"open A", "open B", "open C", "close C", "close B", "close A"}));
    EXPECT_EQ(Memory().live, 0);
}

TEST_F(EngineLifecycleTest, OpenCopiesTheDriverRecordIntoAGrownInstance)
{
    BringUpTo(kEngineStateInitialised);
    EngineInstance* const staticInstance = engineInstance;
    ASSERT_EQ(EngineOpen(&m_params), 1);
    EXPECT_NE(engineInstance, staticInstance);
    EXPECT_FLOAT_EQ(engineInstance->deviceRecord.defaultGamma, 2.2f);
    EXPECT_NE(engineInstance->standardFunctions[28], nullptr);
    EXPECT_EQ(Memory().allocHints.back(), kMemoryHintEngine);
    EXPECT_GE(Memory().allocSizes.back(), static_cast<std::size_t>(kEngineInstanceFixedSize));
    ASSERT_EQ(EngineClose(), 1);
    // Closing makes the static instance current again, with the driver's gamma in it. A copy of
    // the engineInstance pointer kept across an open or close therefore no longer names the
    // current instance.
    EXPECT_EQ(engineInstance, staticInstance);
    EXPECT_FLOAT_EQ(engineInstance->deviceRecord.defaultGamma, 2.2f);
}

TEST_F(EngineLifecycleTest, RefusedOpenRequestsUnwindToTheStaticInstance)
{
    struct Case {
        std::int32_t refused;
        Requests sent;
    };
    // Each row gives the refused request and what is sent in consequence. Refusing the device
    // record or the open ends the sequence at once. The standard functions are asked for after the
    // device has opened, so their refusal is followed by request 1, the close.
    const Case cases[] = {
        {kDeviceRequestGetDeviceRecord, {4}},
        {kDeviceRequestOpen, {4, 0}},
        {kDeviceRequestStandardFunctions, {4, 0, 11, 1}},
    };
    BringUpTo(kEngineStateInitialised);
    EngineInstance* const staticInstance = engineInstance;
    const std::int64_t liveBefore = Memory().live;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        Driver().requests.clear();
        Driver().refused = {c.refused};
        EXPECT_EQ(EngineOpen(&m_params), 0);
        EXPECT_EQ(Driver().requests, c.sent);
        EXPECT_EQ(engineInstance, staticInstance);
        EXPECT_EQ(CurrentState(), kEngineStateInitialised);
        EXPECT_EQ(EngineGetOpenCount(), 0);
        EXPECT_EQ(Memory().live, liveBefore);
    }
    Driver().refused.clear();
    // Three failed opens in a row must not keep an accepted one from working.
    EXPECT_EQ(EngineOpen(&m_params), 1);
}

TEST_F(EngineLifecycleTest, OpenIsRefusedOutsideTheInitialisedStateAndWithoutParameters)
{
    EXPECT_EQ(EngineOpen(&m_params), 0);  // not initialised
    BringUpTo(kEngineStateInitialised);
    EXPECT_EQ(EngineOpen(nullptr), 0);
    EXPECT_TRUE(Driver().requests.empty());
    ASSERT_EQ(EngineOpen(&m_params), 1);
    EXPECT_EQ(EngineOpen(&m_params), 0);
    ASSERT_EQ(EngineStart(), 1);
    // Forgets the requests of the successful open and start, so the check below sees only the
    // refused open.
    Driver().requests.clear();
    EXPECT_EQ(EngineOpen(&m_params), 0);
    EXPECT_TRUE(Driver().requests.empty());
    const EngineError error = TakeError();
    EXPECT_EQ(error.pluginId, 0);
    EXPECT_EQ(error.code, kErrorEngineNotInitialised);
    EXPECT_EQ(EngineGetOpenCount(), 1);
}

TEST_F(EngineLifecycleTest, InitTwiceLeavesTheRunningEngineUntouched)
{
    BringUpTo(kEngineStateInitialised);
    const std::int32_t offset = EngineRegisterPlugin(16, 0x77, nullptr, nullptr);
    // The arguments differ from those of the first call, so any overwriting would show in the
    // plug-in offset, the arena size or the attach count.
    EXPECT_EQ(EngineInit(nullptr, 0, 0), 0);
    EXPECT_EQ(EngineGetPluginOffset(0x77), offset);
    EXPECT_EQ(engineInstance->resourcesArenaSize, 0x400000);
    EXPECT_EQ(Driver().attachCalls, 1);
}

TEST_F(EngineLifecycleTest, FailingDriverAttachFailsInitAndReleasesEverything)
{
    Driver().attachResult = 0;
    EXPECT_EQ(EngineInit(LoggingMemoryFunctions(), 0, 0), 0);
    EXPECT_EQ(CurrentState(), kEngineStateNone);
    EXPECT_EQ(Memory().live, 0);
    Driver().attachResult = 1;
    // The failed init must leave nothing that blocks a second attempt.
    EXPECT_EQ(EngineInit(LoggingMemoryFunctions(), 0, 0), 1);
}

TEST_F(EngineLifecycleTest, FinishStartAndBeginStopMayBeRefusedByTheDriver)
{
    BringUpTo(kEngineStateOpened);
    // Both requests are still sent, as 17 and 18, but their answers do not decide the result:
    // start and stop succeed all the same.
    Driver().refused = {kDeviceRequestFinishStart, kDeviceRequestBeginStop};
    EXPECT_EQ(EngineStart(), 1);
    EXPECT_EQ(EngineStop(), 1);
    EXPECT_EQ(Driver().requests, (Requests{2, 17, 18, 3}));
}

TEST_F(EngineLifecycleTest, RefusedStartKeepsTheEngineOpenedWithNoModuleOpen)
{
    BringUpTo(kEngineStateInitialised);
    RegisterLoggedPlugins();
    ASSERT_EQ(EngineOpen(&m_params), 1);
    Driver().requests.clear();
    // The device is asked to start before any module opens, so a refusal leaves nothing to close
    // and the event list stays empty.
    Driver().refused = {kDeviceRequestStart};
    EXPECT_EQ(EngineStart(), 0);
    EXPECT_EQ(CurrentState(), kEngineStateOpened);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(Driver().requests, (Requests{2}));
}

TEST_F(EngineLifecycleTest, FailingModuleOpenClosesTheEarlierOnesAndStopsTheDevice)
{
    BringUpTo(kEngineStateInitialised);
    RegisterLoggedPlugins();
    ASSERT_EQ(EngineOpen(&m_params), 1);
    Driver().requests.clear();
    failingOpen = "C";
    EXPECT_EQ(EngineStart(), 0);
    // C logs its open but returns null, so it does not count as open and gets no close; B and A
    // are closed in reverse order.
    EXPECT_EQ(events, (std::vector<std::string>{"open A", "open B", "open C", "close B", "close A"}));
    // Request 2 started the device and 3 stops it again. 17 is absent because the start is
    // finished only once the modules are open.
    EXPECT_EQ(Driver().requests, (Requests{2, 3}));
    EXPECT_EQ(CurrentState(), kEngineStateOpened);
    failingOpen.clear();
    EXPECT_EQ(EngineStart(), 1);
}

TEST_F(EngineLifecycleTest, RefusedStopLeavesTheEngineOpenedOverItsClosedModules)
{
    BringUpTo(kEngineStateInitialised);
    RegisterLoggedPlugins();
    ASSERT_EQ(EngineOpen(&m_params), 1);
    ASSERT_EQ(EngineStart(), 1);
    events.clear();
    Driver().requests.clear();
    Driver().refused = {kDeviceRequestStop};
    EXPECT_EQ(EngineStop(), 0);
    // The modules close before the device is asked to stop, so they are already gone when the
    // refusal arrives. That is why the state drops to opened although EngineStop returns 0, and
    // why a second stop has nothing to do.
    EXPECT_EQ(events, (std::vector<std::string>{"close C", "close B", "close A"}));
    EXPECT_EQ(CurrentState(), kEngineStateOpened);
    const EngineError error = TakeError();
    EXPECT_EQ(error.pluginId, kPluginIdCore);
    EXPECT_EQ(error.code, kErrorDeviceRequestRefused);
    EXPECT_EQ(EngineStop(), 0);  // not started: nothing is closed twice
    EXPECT_EQ(events.size(), 3u);
    Driver().refused.clear();
    EXPECT_EQ(EngineStart(), 1);
}

TEST_F(EngineLifecycleTest, LifeCycleCallsInTheWrongStateAreRefusedWithoutSendingRequests)
{
    struct Case {
        EngineState state;
        int (*call)();
        const char* name;
    };
    // Each row pairs a state with a call that is not allowed in it; the name identifies the row
    // when a check fails.
    const Case cases[] = {
        {kEngineStateNone, &EngineTerm, "term before init"},
        {kEngineStateNone, &EngineClose, "close before init"},
        {kEngineStateNone, &EngineStart, "start before init"},
        {kEngineStateInitialised, &EngineClose, "close before open"},
        {kEngineStateInitialised, &EngineStart, "start before open"},
        {kEngineStateInitialised, &EngineStop, "stop before open"},
        {kEngineStateOpened, &EngineTerm, "term while open"},
        {kEngineStateOpened, &EngineStop, "stop before start"},
        {kEngineStateStarted, &EngineStart, "start twice"},
        {kEngineStateStarted, &EngineClose, "close while started"},
        {kEngineStateStarted, &EngineTerm, "term while started"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh engine, because EngineInit inside BringUpTo fails on one that is
        // already initialised. On the first pass no engine is up, and the teardown finds nothing
        // to unwind.
        TearDown();
        EngineTest::SetUp();
        if (c.state != kEngineStateNone) {
            BringUpTo(c.state);
        }
        const std::int64_t liveBefore = Memory().live;
        EXPECT_EQ(c.call(), 0);
        EXPECT_EQ(CurrentState(), c.state);
        EXPECT_TRUE(Driver().requests.empty());
        EXPECT_EQ(Memory().live, liveBefore);
        if (c.state == kEngineStateStarted) {
            EXPECT_EQ(TakeError().code, kErrorEngineNotInitialised);
        }
    }
}

TEST_F(EngineLifecycleTest, RefusedCloseChangesNothing)
{
    BringUpTo(kEngineStateOpened);
    EngineInstance* const grown = engineInstance;
    // A refused close, unlike a refused stop, takes nothing down beforehand: the instance, state
    // and open count stay, and EngineTerm is refused because the engine is still open.
    Driver().refused = {kDeviceRequestClose};
    EXPECT_EQ(EngineClose(), 0);
    EXPECT_EQ(engineInstance, grown);
    EXPECT_EQ(CurrentState(), kEngineStateOpened);
    EXPECT_EQ(EngineGetOpenCount(), 1);
    EXPECT_EQ(EngineTerm(), 0);
}

TEST_F(EngineLifecycleTest, PlainAllocationModeRunsTheWholeLifeCycle)
{
    // The flag is given at init and holds for the whole run; the live count must still come back
    // to 0 at the end.
    BringUpTo(kEngineStateInitialised, kEngineInitPlainAllocation);
    RegisterLoggedPlugins();
    ASSERT_EQ(EngineOpen(&m_params), 1);
    ASSERT_EQ(EngineStart(), 1);
    EXPECT_EQ(EngineStop(), 1);
    EXPECT_EQ(EngineClose(), 1);
    EXPECT_EQ(EngineTerm(), 1);
    EXPECT_EQ(Memory().live, 0);
}

}  // namespace
}  // namespace ox::test
