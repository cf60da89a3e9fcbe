// Environment: the built-in defaults used until a program installs the platform layer.
#include "Environment.h"

namespace {
CEnvironment g_builtIn;
// Never null: it starts at the built-in object and SetEnvironment turns nullptr back into it, so
// GetEnvironment can dereference it without a check.
CEnvironment* g_current = &g_builtIn;
}  // namespace

CEnvironment::~CEnvironment() = default;

// With these defaults a bottom caption gets a spacer of 1080 - (1080 - 0) = 0.
DisplayMetrics CEnvironment::GetDisplayMetrics() const { return DisplayMetrics{}; }

std::string CEnvironment::GetCabinetAddress() const
{
    return "http://download.macromedia.com/pub/shockwave/cabs/flash/swflash.cab#version=4,0,2,0";
}

std::string CEnvironment::GetPluginAddress() const
{
    return "http://www.macromedia.com/shockwave/download/index.cgi?P1_Prod_Version=ShockwaveFlash";
}

// Empty makes BuildInstaller stop with kTemplate; an empty Windows folder makes SetAsWallpaper
// without a path stop with kNoFolder.
std::string CEnvironment::GetApplicationFolder() const { return {}; }
std::string CEnvironment::GetTempFolder() const { return {}; }
std::string CEnvironment::GetWindowsFolder() const { return {}; }
std::string CEnvironment::GetSystemFolder() const { return {}; }
// Reports success without doing anything, so SetAsWallpaper succeeds once the page is written.
bool CEnvironment::ActivateWallpaper(const std::string&) { return true; }
bool CEnvironment::ReadBinarySetting(const std::string&, const std::string&,
                                     std::vector<std::uint8_t>&) const
{
    return false;
}

bool CEnvironment::WriteBinarySetting(const std::string&, const std::string&,
                                      const std::vector<std::uint8_t>&)
{
    return false;
}

bool CEnvironment::StartScreenSaverInstallation(const std::string&) { return true; }

CEnvironment& GetEnvironment() { return *g_current; }

// Only the pointer is kept, so env must stay alive until another environment replaces it.
void SetEnvironment(CEnvironment* env) { g_current = env ? env : &g_builtIn; }
