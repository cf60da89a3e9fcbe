// Export, activation and installer building: placeholders that fail until the real
// operations replace this file.
#include "CProject.h"

int CProject::Export(const std::string&, const std::string&) { return 0; }
int CProject::SetAsWallpaper(const std::string&) { return 0; }
int CProject::BuildScreenSaver(const std::string&, const std::string&) { return 0; }
int CProject::InstallScreenSaver(const std::string&, const std::string&) { return 0; }
int CProject::BuildInstaller(const std::string&) { return 0; }
