/*
 * Tests a pointer-like holder that falls back to a default object of its class while nothing is
 * installed. The default objects answer 0 and a derived class answers 7, so the number returned
 * tells which object was reached. Standard error is captured around the uses, which lets the tests
 * check the answers and the exact report text together.
 */
#include "base/neighbour.h"

#include <gtest/gtest.h>

#include <string>

namespace gd {
namespace {

class CLoudNeighbour {
public:
    static constexpr SNeighbourName kNeighbour{"loud test neighbour"};
    virtual ~CLoudNeighbour() = default;
    virtual int Answer() const { return 0; }
};

class CQuietNeighbour {
public:
    // The extra true is the only difference from the loud class, and with it the default answers
    // without a report.
    static constexpr SNeighbourName kNeighbour{"quiet test neighbour", true};
    virtual ~CQuietNeighbour() = default;
    virtual int Answer() const { return 0; }
};

class CInstalledLoudNeighbour : public CLoudNeighbour {
public:
    int Answer() const override { return 7; }
};

TEST(Neighbour, TheFirstUseBeforeInstallationIsReportedOnceByNameAndTheDefaultAnswers)
{
    CNeighbour<CLoudNeighbour> neighbour;
    ::testing::internal::CaptureStderr();
    // Asked before the first dereference, which would itself print the report.
    EXPECT_FALSE(neighbour.IsInstalled());
    EXPECT_EQ(neighbour.Installed(), nullptr);
    const std::string asked = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(asked, "") << "asking whether one is installed is no use";

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(neighbour->Answer(), 0);
    EXPECT_EQ((*neighbour).Answer(), 0);
    CInstalledLoudNeighbour installed;
    neighbour = &installed;
    EXPECT_EQ(neighbour->Answer(), 7);
    // Assigning null uninstalls the object, so the default answers 0 again. That is the third use
    // of the default, and still only one report is expected.
    neighbour = nullptr;
    EXPECT_EQ(neighbour.Get().Answer(), 0);
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(report, "Error: the neighbour \"loud test neighbour\" is used before it is installed; its default "
                      "answers in its place\n");
}

TEST(Neighbour, AnInstalledNeighbourAnswersWithoutAReport)
{
    CInstalledLoudNeighbour installed;
    const CNeighbour<CLoudNeighbour> neighbour = &installed;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(neighbour->Answer(), 7);
    EXPECT_EQ(neighbour.Installed(), &installed);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(Neighbour, ANeighbourWhoseInstallerIsNotBuiltYetAnswersQuietly)
{
    const CNeighbour<CQuietNeighbour> neighbour;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(neighbour->Answer(), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace gd
