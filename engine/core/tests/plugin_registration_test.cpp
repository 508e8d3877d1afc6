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
    PluginRegistry registry_ = PluginRegistryMake(40);
    PluginRegistry oddRegistry_ = PluginRegistryMake(44);
};

TEST_F(PluginRegistrationTest, CoreModulesComeFirstAndPluginAreasFollowAtAlignedOffsets)
{
    BringUpTo(kEngineStateInitialised);
    EXPECT_EQ(EngineGetPluginOffset(kPluginIdErrors), kEngineInstanceFixedSize);
    EXPECT_GE(EngineGetPluginOffset(kPluginIdOsServices), kEngineInstanceFixedSize + 8);
    const std::int32_t first = EngineRegisterPlugin(1, 0x100, nullptr, nullptr);
    EXPECT_GE(first, EngineGetPluginOffset(kPluginIdOsServices));
    EXPECT_EQ(first % 8, 0);
    EXPECT_EQ(EngineRegisterPlugin(4, 0x101, nullptr, nullptr), first + 8);
    EXPECT_EQ(EngineRegisterPlugin(6, 0x102, nullptr, nullptr), first + 16);
    EXPECT_EQ(EngineRegisterPlugin(12, 0x103, nullptr, nullptr), first + 24);
    EXPECT_EQ(EngineRegisterPlugin(0, 0x104, nullptr, nullptr), first + 40);
    EXPECT_EQ(EngineGetPluginOffset(0x103), first + 24);
    EXPECT_EQ(EngineGetPluginOffset(0x999), -1);
}

TEST_F(PluginRegistrationTest, AreasAreAlignedForPointersWhateverTheBaseSize)
{
    BringUpTo(kEngineStateInitialised);
    EXPECT_EQ(PluginRegistryAddPlugin(&oddRegistry_, 1, 1, nullptr, nullptr, nullptr), 48);
    EXPECT_EQ(PluginRegistryAddPlugin(&oddRegistry_, 4, 2, nullptr, nullptr, nullptr), 56);
    EXPECT_EQ(PluginRegistryAddPlugin(&oddRegistry_, 6, 3, nullptr, nullptr, nullptr), 64);
    EXPECT_EQ(oddRegistry_.totalSize, 72);
}

TEST_F(PluginRegistrationTest, SecondRegistrationOfAnIdReturnsTheFirstOffsetAndAddsNothing)
{
    BringUpTo(kEngineStateInitialised);
    ASSERT_EQ(PluginRegistryAddPlugin(&registry_, 16, 7, nullptr, nullptr, nullptr), 40);
    EXPECT_EQ(PluginRegistryAddPlugin(&registry_, 32, 7, nullptr, nullptr, nullptr), 40);
    EXPECT_EQ(registry_.totalSize, 56);
    EXPECT_EQ(registry_.first, registry_.last);
}

TEST_F(PluginRegistrationTest, SizeLimitRefusesAreasThatDoNotFit)
{
    BringUpTo(kEngineStateInitialised);
    ASSERT_EQ(PluginRegistrySetStaticPluginsSize(&registry_, 16), 1);
    EXPECT_EQ(PluginRegistryAddPlugin(&registry_, 8, 1, nullptr, nullptr, nullptr), 40);
    EXPECT_EQ(PluginRegistryAddPlugin(&registry_, 9, 2, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(PluginRegistryAddPlugin(&registry_, 8, 3, nullptr, nullptr, nullptr), 48);
    EXPECT_EQ(registry_.totalSize, 56);
    EXPECT_EQ(PluginRegistrySetStaticPluginsSize(&registry_, 64), 0);  // plug-ins already registered
    EXPECT_EQ(PluginRegistryAddPlugin(&registry_, -4, 4, nullptr, nullptr, nullptr), -1);
}

TEST_F(PluginRegistrationTest, RegistrationIsRefusedBeforeInitAndWhileOpen)
{
    EXPECT_EQ(EngineRegisterPlugin(8, 0x50, nullptr, nullptr), -1);
    BringUpTo(kEngineStateOpened);
    EXPECT_EQ(EngineRegisterPlugin(8, 0x50, nullptr, nullptr), -1);
    ASSERT_EQ(EngineStart(), 1);
    EXPECT_EQ(EngineRegisterPlugin(8, 0x50, nullptr, nullptr), -1);
    EngineError error{};
    ErrorGet(&error);
    EXPECT_EQ(error.code, kErrorPluginRegistrationRefused);
    ASSERT_EQ(EngineStop(), 1);
    EXPECT_EQ(EngineRegisterPlugin(8, 0x50, nullptr, nullptr), -1);
    ASSERT_EQ(EngineClose(), 1);
    EXPECT_GT(EngineRegisterPlugin(8, 0x50, nullptr, nullptr), 0);
}

TEST_F(PluginRegistrationTest, TermForgetsEveryRegistration)
{
    for (std::uint32_t flags : {0u, kEngineInitPlainAllocation}) {
        SCOPED_TRACE(flags);
        BringUpTo(kEngineStateInitialised, flags);
        ASSERT_EQ(PluginRegistryAddPlugin(&registry_, 8, 1, nullptr, nullptr, nullptr), 40);
        ASSERT_GT(EngineRegisterPlugin(8, 0x50, nullptr, nullptr), 0);
        ASSERT_EQ(EngineTerm(), 1);
        EXPECT_EQ(registry_.totalSize, 40);
        EXPECT_EQ(registry_.first, nullptr);
        EXPECT_EQ(Memory().live, 0);
        BringUpTo(kEngineStateInitialised, flags);
        EXPECT_EQ(EngineGetPluginOffset(0x50), -1);
        ASSERT_EQ(EngineTerm(), 1);
    }
}

// Plug-ins that log their constructor, destructor and copy calls; the one named in failing refuses.
std::vector<std::string> calls;
char failing = 0;

template <char Name> void* Construct(void* object, std::int32_t offset, std::int32_t)
{
    calls.push_back(std::string("construct ") + Name);
    static_cast<char*>(object)[offset] = Name;
    return failing == Name ? nullptr : object;
}

template <char Name> void* Destruct(void* object, std::int32_t, std::int32_t)
{
    calls.push_back(std::string("destruct ") + Name);
    return object;
}

template <char Name> void* Copy(void* destination, const void* source, std::int32_t offset, std::int32_t)
{
    calls.push_back(std::string("copy ") + Name);
    static_cast<char*>(destination)[offset] = static_cast<const char*>(source)[offset];
    return destination;
}

class PluginObjectTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        calls.clear();
        failing = 0;
        BringUpTo(kEngineStateInitialised);
        PluginRegistryAddPlugin(&registry_, 1, 1, &Construct<'A'>, &Destruct<'A'>, &Copy<'A'>);
        PluginRegistryAddPlugin(&registry_, 1, 2, &Construct<'B'>, &Destruct<'B'>, &Copy<'B'>);
        PluginRegistryAddPlugin(&registry_, 1, 3, &Construct<'C'>, &Destruct<'C'>, &Copy<'C'>);
        PluginRegistryAddPlugin(&registry_, 1, 4, nullptr, nullptr, nullptr);
    }

    PluginRegistry registry_ = PluginRegistryMake(8);
    char object_[40] = {};
};

TEST_F(PluginObjectTest, ConstructorsRunInOrderAndDestructorsInReverse)
{
    EXPECT_EQ(PluginRegistryInitObject(&registry_, object_), &registry_);
    EXPECT_EQ(object_[8], 'A');
    EXPECT_EQ(object_[24], 'C');
    EXPECT_EQ(PluginRegistryDeInitObject(&registry_, object_), &registry_);
    EXPECT_EQ(calls, (std::vector<std::string>{"construct A", "construct B", "construct C", "destruct C", "destruct B",
                                               "destruct A"}));
}

TEST_F(PluginObjectTest, ConstructorFailureUndoesTheEarlierOnesOnly)
{
    failing = 'C';
    EXPECT_EQ(PluginRegistryInitObject(&registry_, object_), nullptr);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"construct A", "construct B", "construct C", "destruct B", "destruct A"}));
    calls.clear();
    failing = 'A';
    EXPECT_EQ(PluginRegistryInitObject(&registry_, object_), nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"construct A"}));
}

TEST_F(PluginObjectTest, CopyRunsEveryCopyFunctionInOrder)
{
    char destination[40] = {};
    ASSERT_EQ(PluginRegistryInitObject(&registry_, object_), &registry_);
    calls.clear();
    EXPECT_EQ(PluginRegistryCopyObject(&registry_, destination, object_), &registry_);
    EXPECT_EQ(calls, (std::vector<std::string>{"copy A", "copy B", "copy C"}));
    EXPECT_EQ(destination[16], 'B');
}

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
    EXPECT_EQ(PluginRegistryAddPluginStream(&registry_, 1, nullptr, nullptr, &SizeOf), 8);
    EXPECT_EQ(PluginRegistryAddPluginStream(&registry_, 3, nullptr, nullptr, &SizeOf), 24);
    EXPECT_EQ(PluginRegistryAddPluginStream(&registry_, 9, nullptr, nullptr, &SizeOf), -1);
    EXPECT_EQ(PluginRegistryGetDataChunksSize(&registry_, object_), 0);
    object_[8] = 5;
    object_[24] = -3;
    EXPECT_EQ(PluginRegistryGetDataChunksSize(&registry_, object_), 17);
    object_[24] = 20;
    EXPECT_EQ(PluginRegistryGetDataChunksSize(&registry_, object_), 49);
}

TEST_F(PluginObjectTest, RightsAnswerOnlyThroughAnInstalledCallback)
{
    EXPECT_EQ(PluginRegistryAddPluginRightsCallback(&registry_, 2, &RightsEqualOne), 16);
    EXPECT_EQ(PluginRegistryAddPluginRightsCallback(&registry_, 9, &RightsEqualOne), -1);
    EXPECT_EQ(PluginRegistryInvokeRights(&registry_, 2, object_, 1), &registry_);
    EXPECT_EQ(PluginRegistryInvokeRights(&registry_, 2, object_, 0), nullptr);
    EXPECT_EQ(PluginRegistryInvokeRights(&registry_, 1, object_, 1), nullptr);
    EXPECT_EQ(PluginRegistryInvokeRights(&registry_, 9, object_, 1), nullptr);
}

}  // namespace
}  // namespace ox::test
