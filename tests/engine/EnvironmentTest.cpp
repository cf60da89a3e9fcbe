// Environment: the built-in defaults and replacing them.
#include "Environment.h"

#include <gtest/gtest.h>

TEST(Environment, BuiltInAddressesKeepTheFixedPaths)
{
    const std::string cab = GetEnvironment().GetCabinetAddress();
    EXPECT_NE(cab.find("/pub/shockwave/cabs/flash/swflash.cab#version=4,0,2,0"), std::string::npos);
    const std::string plugin = GetEnvironment().GetPluginAddress();
    EXPECT_NE(plugin.find("/shockwave/download/index.cgi?P1_Prod_Version=ShockwaveFlash"), std::string::npos);
}

TEST(Environment, SetAndRestore)
{
    struct Fixed : CEnvironment {
        std::string GetTempFolder() const override { return "/fixed"; }
    } fixed;
    SetEnvironment(&fixed);
    EXPECT_EQ(GetEnvironment().GetTempFolder(), "/fixed");
    SetEnvironment(nullptr);
    EXPECT_EQ(GetEnvironment().GetTempFolder(), "");
}
