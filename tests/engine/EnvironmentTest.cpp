// Environment: the built-in defaults and replacing them.
#include "CEnvironmentScope.h"
#include "Environment.h"

#include <gtest/gtest.h>

// Searches for the path instead of comparing whole addresses, so the host may change while the
// path and version stay pinned.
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
    // A null pointer brings back the built-in environment, whose temp folder is empty.
    SetEnvironment(nullptr);
    EXPECT_EQ(GetEnvironment().GetTempFolder(), "");
}

TEST(Environment, ScopesPutBackWhatWasInForce)
{
    struct Fixed : CEnvironment {
        explicit Fixed(std::string folder) : m_folder(std::move(folder)) {}
        std::string GetTempFolder() const override { return m_folder; }
        std::string m_folder;
    };
    Fixed outer("/outer");
    {
        // Given a reference, the scope uses an object that the caller keeps alive.
        const CEnvironmentScope outerScope(outer);
        EXPECT_EQ(GetEnvironment().GetTempFolder(), "/outer");
        {
            // Given a unique_ptr, the scope takes over the object. When it ends, "/outer" must
            // return, not the default, so each scope has to remember its predecessor.
            const CEnvironmentScope innerScope(std::make_unique<Fixed>("/inner"));
            EXPECT_EQ(GetEnvironment().GetTempFolder(), "/inner");
        }
        EXPECT_EQ(GetEnvironment().GetTempFolder(), "/outer");
    }
    EXPECT_EQ(GetEnvironment().GetTempFolder(), "");
}
