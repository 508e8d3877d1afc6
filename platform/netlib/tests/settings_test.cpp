/*
 * Checks what DefaultSettings makes of the process environment. One test changes the variable step
 * by step and asks for fresh settings after each change, so a result cached from the first call
 * would fail it. The scope object goes first and restores the variable when the test ends, even
 * after a failed expectation.
 */
#include "platform/netlib/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Restores the environment variable as it was.
class ScopedDiscoveryVariable {
public:
    ScopedDiscoveryVariable()
    {
        if (const char* value = std::getenv(kName)) {
            // Copied, since the text getenv points to may change or go away with the next setenv
            // or unsetenv.
            m_saved = value;
            m_had = true;
        }
    }
    ~ScopedDiscoveryVariable()
    {
        if (m_had) {
            ::setenv(kName, m_saved.c_str(), 1);
        } else {
            ::unsetenv(kName);
        }
    }
    static constexpr const char* kName = "SKARNHOLM_DISCOVERY_ADDRESS";

private:
    std::string m_saved;
    // Tells a variable that was set to nothing from one that was not set; m_saved is empty for
    // both.
    bool m_had = false;
};

TEST(NetlibSettings, TheSearchGoesToTheBroadcastAddressUnlessSetOtherwise)
{
    ScopedDiscoveryVariable scope;
    ::unsetenv(ScopedDiscoveryVariable::kName);
    EXPECT_EQ(netlib::DefaultSettings().discoveryAddress, "255.255.255.255");
    ::setenv(ScopedDiscoveryVariable::kName, "", 1);
    EXPECT_EQ(netlib::DefaultSettings().discoveryAddress, "255.255.255.255");
    ::setenv(ScopedDiscoveryVariable::kName, "127.0.0.1", 1);
    EXPECT_EQ(netlib::DefaultSettings().discoveryAddress, "127.0.0.1");
    EXPECT_TRUE(netlib::DefaultSettings().bindAddress.empty());
    EXPECT_TRUE(netlib::DefaultSettings().clock);
}

}  // namespace
