/*
 * Tests plug-in registration at two levels: through the engine, where the life-cycle state decides
 * whether a plug-in is accepted, and directly on registries with known base sizes, where offsets
 * can be checked exactly. The first fixture covers area layout, duplicate ids, the size limit and
 * what termination resets. The second registers small logging plug-ins and passes an object buffer
 * through construction, destruction, copying, size queries and rights checks. Those plug-ins share
 * a global call log and failure switch, so its set-up resets both before registering anything.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/engine_instance.h"
#include "engine/core/engine_modules.h"
#include "engine/core/error.h"
#include "engine/core/plugin_registry.h"
#include "engine_fixture.h"

namespace ox::test {
namespace {

// Registries are static records in the engine; these live as long as the engine does in each test.
class PluginRegistrationTest : public EngineTest {
protected:
    // Base 40 is already a multiple of 8, so the first area starts exactly there.
    PluginRegistry m_registry = PluginRegistryMake(40);
    // Base 44 is not a multiple of 8, so the first area has to be moved up to 48.
    PluginRegistry m_oddRegistry = PluginRegistryMake(44);
};

TEST_F(PluginRegistrationTest, CoreModulesComeFirstAndPluginAreasFollowAtAlignedOffsets)
{
    BringUpTo(kEngineStateInitialised);
    EXPECT_EQ(EngineGetPluginOffset(kPluginIdErrors), kEngineInstanceFixedSize);
    // Only a lower bound, since the size of the errors area is not fixed here; even the smallest
    // area takes 8 bytes.
    EXPECT_GE(EngineGetPluginOffset(kPluginIdOsServices), kEngineInstanceFixedSize + 8);
    const std::int32_t first = EngineRegisterPlugin(1, 0x100, nullptr, nullptr);
    EXPECT_GE(first, EngineGetPluginOffset(kPluginIdOsServices));
    EXPECT_EQ(first % 8, 0);
    // Each step is the previous size rounded up to 8: 1, 4 and 6 bytes take 8 each, and 12 bytes
    // take 16, which puts the next area at first + 40.
    EXPECT_EQ(EngineRegisterPlugin(4, 0x101, nullptr, nullptr), first + 8);
    EXPECT_EQ(EngineRegisterPlugin(6, 0x102, nullptr, nullptr), first + 16);
    EXPECT_EQ(EngineRegisterPlugin(12, 0x103, nullptr, nullptr), first + 24);
    // A size of zero is accepted and still gets a valid offset.
    EXPECT_EQ(EngineRegisterPlugin(0, 0x104, nullptr, nullptr), first + 40);
    EXPECT_EQ(EngineGetPluginOffset(0x103), first + 24);
    EXPECT_EQ(EngineGetPluginOffset(0x999), -1);
}

TEST_F(PluginRegistrationTest, AreasAreAlignedForPointersWhateverTheBaseSize)
{
    BringUpTo(kEngineStateInitialised);
    EXPECT_EQ(PluginRegistryAddPlugin(&m_oddRegistry, 1, 1, nullptr, nullptr, nullptr), 48);
    EXPECT_EQ(PluginRegistryAddPlugin(&m_oddRegistry, 4, 2, nullptr, nullptr, nullptr), 56);
    EXPECT_EQ(PluginRegistryAddPlugin(&m_oddRegistry, 6, 3, nullptr, nullptr, nullptr), 64);
    // The total includes the padding of the last area: 64 + 8 = 72, not 64 + 6 = 70.
    EXPECT_EQ(m_oddRegistry.totalSize, 72);
}

TEST_F(PluginRegistrationTest, SecondRegistrationOfAnIdReturnsTheFirstOffsetAndAddsNothing)
{
    BringUpTo(kEngineStateInitialised);
    ASSERT_EQ(PluginRegistryAddPlugin(&m_registry, 16, 7, nullptr, nullptr, nullptr), 40);
    // The larger size of the repeated call is ignored: the total stays 40 + 16 = 56, and first
    // equal to last shows that a single record exists.
    EXPECT_EQ(PluginRegistryAddPlugin(&m_registry, 32, 7, nullptr, nullptr, nullptr), 40);
    EXPECT_EQ(m_registry.totalSize, 56);
    EXPECT_EQ(m_registry.first, m_registry.last);
}

TEST_F(PluginRegistrationTest, SizeLimitRefusesAreasThatDoNotFit)
{
    BringUpTo(kEngineStateInitialised);
    // The limit counts plug-in bytes beyond the base, so areas may fill offsets 40 to 55.
    ASSERT_EQ(PluginRegistrySetStaticPluginsSize(&m_registry, 16), 1);
    EXPECT_EQ(PluginRegistryAddPlugin(&m_registry, 8, 1, nullptr, nullptr, nullptr), 40);
    // 9 bytes round up to 16, which with the 8 in use exceeds the limit of 16. The refusal must
    // leave the registry untouched, as the next area still gets offset 48.
    EXPECT_EQ(PluginRegistryAddPlugin(&m_registry, 9, 2, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(PluginRegistryAddPlugin(&m_registry, 8, 3, nullptr, nullptr, nullptr), 48);
    EXPECT_EQ(m_registry.totalSize, 56);
    EXPECT_EQ(PluginRegistrySetStaticPluginsSize(&m_registry, 64), 0);  // plug-ins already registered
    // A negative size needs its own refusal, because adding it to the used size would appear to
    // stay within the limit.
    EXPECT_EQ(PluginRegistryAddPlugin(&m_registry, -4, 4, nullptr, nullptr, nullptr), -1);
}

TEST_F(PluginRegistrationTest, RegistrationIsRefusedBeforeInitAndWhileOpen)
{
    EXPECT_EQ(EngineRegisterPlugin(8, 0x50, nullptr, nullptr), -1);
    BringUpTo(kEngineStateOpened);
    EXPECT_EQ(EngineRegisterPlugin(8, 0x50, nullptr, nullptr), -1);
    ASSERT_EQ(EngineStart(), 1);
    EXPECT_EQ(EngineRegisterPlugin(8, 0x50, nullptr, nullptr), -1);
    // Read directly after the refusal, before another engine call can change the stored error.
    EngineError error{};
    ErrorGet(&error);
    EXPECT_EQ(error.code, kErrorPluginRegistrationRefused);
    ASSERT_EQ(EngineStop(), 1);
    EXPECT_EQ(EngineRegisterPlugin(8, 0x50, nullptr, nullptr), -1);
    ASSERT_EQ(EngineClose(), 1);
    // Closing makes registration possible again; stopping alone does not, as the refusal before it
    // shows.
    EXPECT_GT(EngineRegisterPlugin(8, 0x50, nullptr, nullptr), 0);
}

TEST_F(PluginRegistrationTest, TermForgetsEveryRegistration)
{
    // Run with both allocation modes, since termination has to release the records whichever way
    // they were allocated.
    for (std::uint32_t flags : {0u, kEngineInitPlainAllocation}) {
        SCOPED_TRACE(flags);
        BringUpTo(kEngineStateInitialised, flags);
        ASSERT_EQ(PluginRegistryAddPlugin(&m_registry, 8, 1, nullptr, nullptr, nullptr), 40);
        ASSERT_GT(EngineRegisterPlugin(8, 0x50, nullptr, nullptr), 0);
        ASSERT_EQ(EngineTerm(), 1);
        // Termination also resets registries that the engine does not own: the total falls back to
        // the base of 40 and the record list is empty.
        EXPECT_EQ(m_registry.totalSize, 40);
        EXPECT_EQ(m_registry.first, nullptr);
        EXPECT_EQ(Memory().live, 0);
        BringUpTo(kEngineStateInitialised, flags);
        EXPECT_EQ(EngineGetPluginOffset(0x50), -1);
        // Terminate again so that the next pass can initialise with its own flags.
        ASSERT_EQ(EngineTerm(), 1);
    }
}

// Plug-ins that log their constructor, destructor and copy calls; the one named in failingPlugin refuses.
std::vector<std::string> pluginCalls;
// Holds the letter of the plug-in that refuses; 0 matches none of them.
char failingPlugin = 0;

// Logs the call and writes its letter at the plug-in's offset before it reports failure, so a
// refused constructor still appears in the log. The letter is a template argument, which gives
// each plug-in its own function to register.
template <char Name> void* Construct(void* object, std::int32_t offset, std::int32_t)
{
    pluginCalls.push_back(std::string("construct ") + Name);
    static_cast<char*>(object)[offset] = Name;
    return failingPlugin == Name ? nullptr : object;
}

template <char Name> void* Destruct(void* object, std::int32_t, std::int32_t)
{
    pluginCalls.push_back(std::string("destruct ") + Name);
    return object;
}

// Copies only the byte at its own offset, and does so even when it then reports failure.
template <char Name> void* Copy(void* destination, const void* source, std::int32_t offset, std::int32_t)
{
    pluginCalls.push_back(std::string("copy ") + Name);
    static_cast<char*>(destination)[offset] = static_cast<const char*>(source)[offset];
    return failingPlugin == Name ? nullptr : destination;
}

class PluginObjectTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        pluginCalls.clear();
        failingPlugin = 0;
        BringUpTo(kEngineStateInitialised);
        PluginRegistryAddPlugin(&m_registry, 1, 1, &Construct<'A'>, &Destruct<'A'>, &Copy<'A'>);
        PluginRegistryAddPlugin(&m_registry, 1, 2, &Construct<'B'>, &Destruct<'B'>, &Copy<'B'>);
        PluginRegistryAddPlugin(&m_registry, 1, 3, &Construct<'C'>, &Destruct<'C'>, &Copy<'C'>);
        // A plug-in without callbacks takes up an area but must be skipped when objects are
        // processed.
        PluginRegistryAddPlugin(&m_registry, 1, 4, nullptr, nullptr, nullptr);
    }

    PluginRegistry m_registry = PluginRegistryMake(8);
    // Base 8 plus four areas of 8 bytes gives 40; the plug-ins sit at offsets 8, 16, 24 and 32.
    char m_object[40] = {};
};

TEST_F(PluginObjectTest, ConstructorsRunInOrderAndDestructorsInReverse)
{
    EXPECT_EQ(PluginRegistryInitObject(&m_registry, m_object), &m_registry);
    EXPECT_EQ(m_object[8], 'A');
    EXPECT_EQ(m_object[24], 'C');
    EXPECT_EQ(PluginRegistryDeInitObject(&m_registry, m_object), &m_registry);
    EXPECT_EQ(pluginCalls, (std::vector<std::string>{"construct A", "construct B", "construct C", "destruct C",
                                                     "destruct B", "destruct A"}));
}

TEST_F(PluginObjectTest, ConstructorFailureUndoesTheEarlierOnesOnly)
{
    failingPlugin = 'C';
    // The constructor that fails is not followed by its own destructor; only B and A, which had
    // succeeded, are undone in reverse order. When A fails first, nothing is left to undo.
    EXPECT_EQ(PluginRegistryInitObject(&m_registry, m_object), nullptr);
    EXPECT_EQ(pluginCalls,
              (std::vector<std::string>{"construct A", "construct B", "construct C", "destruct B", "destruct A"}));
    pluginCalls.clear();
    failingPlugin = 'A';
    EXPECT_EQ(PluginRegistryInitObject(&m_registry, m_object), nullptr);
    EXPECT_EQ(pluginCalls, (std::vector<std::string>{"construct A"}));
}

TEST_F(PluginObjectTest, CopyRunsEveryCopyFunctionInOrder)
{
    char destination[40] = {};
    ASSERT_EQ(PluginRegistryInitObject(&m_registry, m_object), &m_registry);
    // Drops the constructor entries so that the log holds copies alone.
    pluginCalls.clear();
    EXPECT_EQ(PluginRegistryCopyObject(&m_registry, destination, m_object), &m_registry);
    EXPECT_EQ(pluginCalls, (std::vector<std::string>{"copy A", "copy B", "copy C"}));
    EXPECT_EQ(destination[16], 'B');
    // A copy that fails fails the whole copy, the others still done.
    failingPlugin = 'B';
    pluginCalls.clear();
    EXPECT_EQ(PluginRegistryCopyObject(&m_registry, destination, m_object), nullptr);
    EXPECT_EQ(pluginCalls, (std::vector<std::string>{"copy A", "copy B", "copy C"}));
}

// Reports the byte stored at the plug-in's offset as its data size, so a test sets the size by
// writing into the object.
std::int32_t SizeOf(const void* object, std::int32_t offset, std::int32_t)
{
    return static_cast<const char*>(object)[offset];
}

int RightsEqualOne(void*, std::int32_t, std::int32_t, std::uint32_t value)
{
    return value == 1 ? 1 : 0;
}

TEST_F(PluginObjectTest, DataChunksSizeCountsEveryNonEmptySubChunkWithItsHeader)
{
    // Stream callbacks attach to a plug-in that is already registered and return its offset; the
    // unknown id 9 gives -1.
    EXPECT_EQ(PluginRegistryAddPluginStream(&m_registry, 1, nullptr, nullptr, &SizeOf), 8);
    EXPECT_EQ(PluginRegistryAddPluginStream(&m_registry, 3, nullptr, nullptr, &SizeOf), 24);
    EXPECT_EQ(PluginRegistryAddPluginStream(&m_registry, 9, nullptr, nullptr, &SizeOf), -1);
    // The object is still all zeros, so both sizes are 0 and not even a header is counted.
    EXPECT_EQ(PluginRegistryGetDataChunksSize(&m_registry, m_object), 0);
    m_object[8] = 5;
    m_object[24] = -3;
    // The negative size adds neither data nor header, leaving 5 bytes plus a 12-byte header, 17 in
    // total.
    EXPECT_EQ(PluginRegistryGetDataChunksSize(&m_registry, m_object), 17);
    m_object[24] = 20;
    // Both sub-chunks count now: (5 + 12) + (20 + 12) = 49.
    EXPECT_EQ(PluginRegistryGetDataChunksSize(&m_registry, m_object), 49);
}

TEST_F(PluginObjectTest, RightsAnswerOnlyThroughAnInstalledCallback)
{
    EXPECT_EQ(PluginRegistryAddPluginRightsCallback(&m_registry, 2, &RightsEqualOne), 16);
    EXPECT_EQ(PluginRegistryAddPluginRightsCallback(&m_registry, 9, &RightsEqualOne), -1);
    EXPECT_EQ(PluginRegistryInvokeRights(&m_registry, 2, m_object, 1), &m_registry);
    EXPECT_EQ(PluginRegistryInvokeRights(&m_registry, 2, m_object, 0), nullptr);
    // Plug-in 1 exists but has no rights callback, and id 9 is not registered; both give the same
    // null result as a callback that answers 0.
    EXPECT_EQ(PluginRegistryInvokeRights(&m_registry, 1, m_object, 1), nullptr);
    EXPECT_EQ(PluginRegistryInvokeRights(&m_registry, 9, m_object, 1), nullptr);
}

}  // namespace
}  // namespace ox::test
