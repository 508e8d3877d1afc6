/*
 * Checks that one layout handle answers for different threads, and that only the mapping from scan
 * code to virtual key gives results.
 */
#include "platform/win32/keyboard_layout.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(KeyboardLayout, EveryThreadHasTheOneLayout)
{
    const HKL layout = GetKeyboardLayout(0);
    EXPECT_NE(layout, nullptr);
    EXPECT_EQ(GetKeyboardLayout(1234), layout);
}

TEST(KeyboardLayout, ScanCodesGiveTheVirtualKeysOfTheLayout)
{
    // Without a window SDL has read no layout: the keys of the standard layout answer.
    const std::pair<UINT, UINT> cases[] = {
        {1, 0x1B},  {2, '1'},   {11, '0'},  {16, 'Q'},  {30, 'A'},   {39, 0xBA}, {43, 0xDC},
        {53, 0xBF}, {42, 0x10}, {54, 0x10}, {57, 0x20}, {59, 0x70},  {71, 0x24}, {88, 0x7B},
        {84, 0},    {0, 0},     {0xC8, 0},  {256, 0},   {0xE048, 0},
    };
    const HKL layout = GetKeyboardLayout(0);
    for (const auto& c : cases) {
        // An extended key's code gives 0 in either form, 0xC8 or 0xE048, although both are built
        // on the valid code 0x48.
        EXPECT_EQ(MapVirtualKeyExA(c.first, MAPVK_VSC_TO_VK, layout), c.second) << c.first;
    }
}

TEST(KeyboardLayout, OnlyScanCodeToVirtualKeyIsMapped)
{
    const HKL layout = GetKeyboardLayout(0);
    for (const UINT mapType : {0u, 2u, 3u, 4u}) {
        // Scan code 16 does map to Q with MAPVK_VSC_TO_VK, so the 0 here comes from the map type
        // alone.
        EXPECT_EQ(MapVirtualKeyExA(16, mapType, layout), 0u) << mapType;
    }
}

}  // namespace
