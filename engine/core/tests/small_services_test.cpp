/*
 * Checks the small services one by one: string helpers, path and time functions, bounding boxes
 * and quaternion rotation. Nearly all are called directly and need no engine; the string-table
 * test alone brings one up, to reach the same kind of string helpers through
 * engineInstance->stringFunctions.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/bounding_box.h"
#include "engine/core/engine_instance.h"
#include "engine/core/os_services.h"
#include "engine/core/quaternion.h"
#include "engine/core/string_functions.h"
#include "engine_fixture.h"

namespace ox::test {
namespace {

TEST(StringFunctionsTest, CompareNoCaseFoldsOnlyAsciiLetters)
{
    EXPECT_EQ(StringCompareNoCase("Texture", "TEXTURE"), 0);
    EXPECT_LT(StringCompareNoCase("a", "b"), 0);
    EXPECT_GT(StringCompareNoCase("ab", "a"), 0);
    // A null operand gives 0, the same answer as a match.
    EXPECT_EQ(StringCompareNoCase(nullptr, "a"), 0);
    EXPECT_LT(StringCompareNoCase("\xE9", "a"), 0);  // signed bytes: high characters sort first
    // '[' is 0x5B and '{' is 0x7B, apart by the same 0x20 as 'A' and 'a'. Folding that bit without
    // checking for a letter would make them equal.
    EXPECT_NE(StringCompareNoCase("[", "{"), 0);
}

TEST(StringFunctionsTest, CaseChangesAndSearches)
{
    char text[] = "Road_01.Bsp";
    EXPECT_STREQ(StringToUpper(text), "ROAD_01.BSP");
    EXPECT_STREQ(StringToLower(text), "road_01.bsp");
    EXPECT_EQ(StringToUpper(nullptr), nullptr);
    EXPECT_EQ(StringFindChar(text, '.'), text + 7);
    EXPECT_EQ(StringFindChar(text, 'x'), nullptr);
    // Searching for 0 finds the terminator, at offset 11 behind the eleven characters, rather than
    // failing.
    EXPECT_EQ(StringFindChar(text, 0), text + 11);
    EXPECT_EQ(StringFindLastChar(text, 'p'), text + 10);
    EXPECT_EQ(StringFindLastChar(text, 0), text + 11);
    EXPECT_EQ(StringFindLastChar(text, 'x'), nullptr);
}

using StringTableTest = EngineTest;

TEST_F(StringTableTest, InitInstallsTheSlots)
{
    // The table is filled by initialisation, before the engine is opened.
    BringUpTo(kEngineStateInitialised);
    const StringFunctions& strings = engineInstance->stringFunctions;
    char buffer[32];
    strings.format(buffer, "%s%d", "m", 7);
    EXPECT_STREQ(buffer, "m7");
    EXPECT_EQ(strings.compareNoCase("ABC", "abc"), 0);
    EXPECT_EQ(strings.findSubstring(buffer, "7"), buffer + 1);
    EXPECT_EQ(strings.findLastChar, &StringFindLastChar);
}

TEST(OsServicesTest, AbsolutePathsStartWithADriveOrABackslash)
{
    EXPECT_TRUE(PathIsAbsolute("C:\\data"));
    // A letter and a colon are enough; no backslash need follow.
    EXPECT_TRUE(PathIsAbsolute("z:"));
    EXPECT_TRUE(PathIsAbsolute("\\\\server\\share"));
    EXPECT_FALSE(PathIsAbsolute("/usr/share"));
    // The drive counts only at the very start of the path.
    EXPECT_FALSE(PathIsAbsolute("data\\c:"));
    EXPECT_FALSE(PathIsAbsolute("1:"));
    EXPECT_FALSE(PathIsAbsolute(""));
}

TEST(OsServicesTest, TimeStringMustFitTheBuffer)
{
    char buffer[64];
    ASSERT_EQ(EngineGetTimeString(buffer, sizeof(buffer)), buffer);
    EXPECT_EQ(std::strlen(buffer), 25u);  // "Www Mmm dd hh:mm:ss yyyy\n"
    EXPECT_EQ(buffer[24], '\n');
    // 25 characters need 26 bytes with the terminator, so a buffer of 25 is refused and one of 26
    // is just enough.
    EXPECT_EQ(EngineGetTimeString(buffer, 25), nullptr);
    EXPECT_EQ(EngineGetTimeString(buffer, 26), buffer);
}

TEST(BoundingBoxTest, CalculateWidensToEveryPoint)
{
    const Vector3 points[] = {{1, 2, 3}, {-1, 5, 0}, {4, -2, 1}};
    BoundingBox box{};
    BoundingBoxCalculate(&box, points, 3);
    // The upper corner takes x from the third point, y from the second and z from the first, so
    // each axis must be widened on its own.
    EXPECT_EQ(box.sup.x, 4);
    EXPECT_EQ(box.sup.y, 5);
    EXPECT_EQ(box.sup.z, 3);
    EXPECT_EQ(box.inf.x, -1);
    EXPECT_EQ(box.inf.y, -2);
    EXPECT_EQ(box.inf.z, 0);
    // Both corners lie inside the box, as its bounds are inclusive.
    EXPECT_TRUE(BoundingBoxContainsPoint(&box, &box.sup));
    EXPECT_TRUE(BoundingBoxContainsPoint(&box, &box.inf));
    const Vector3 outside{4.01f, 0, 1};
    EXPECT_FALSE(BoundingBoxContainsPoint(&box, &outside));
}

TEST(BoundingBoxTest, SinglePointGivesEqualCorners)
{
    const Vector3 point{7, 8, 9};
    BoundingBox box{};
    BoundingBoxCalculate(&box, &point, 1);
    // The corners have to start from the first point: widening the zeroed box would leave the
    // lower corner at 0.
    EXPECT_EQ(std::memcmp(&box.sup, &box.inf, sizeof(Vector3)), 0);
    EXPECT_TRUE(BoundingBoxContainsPoint(&box, &point));
}

TEST(QuaternionTest, TransformVectorsRotatesAboutTheAxis)
{
    const float half = 0.70710678f;
    // A rotation by 90 degrees stores the sine and cosine of half the angle, and at 45 degrees
    // both are 0.70710678.
    const Quaternion quarterTurnAboutZ{0, 0, half, half};
    const Vector3 in[] = {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}};
    Vector3 out[3];
    EXPECT_EQ(QuaternionTransformVectors(out, in, 3, &quarterTurnAboutZ), out);
    EXPECT_NEAR(out[0].x, 0, 1e-6);
    EXPECT_NEAR(out[0].y, 1, 1e-6);
    EXPECT_NEAR(out[1].x, -2, 1e-6);
    EXPECT_NEAR(out[1].y, 0, 1e-6);
    EXPECT_NEAR(out[2].z, 3, 1e-6);
}

}  // namespace
}  // namespace ox::test
