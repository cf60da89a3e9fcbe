// Export commands of the tool (placeholders until the operations exist).
#include "CliSupport.h"
#include "Commands.h"

int RunExport(const Args&) { return Fail("this command is not available yet"); }
int RunSetWallpaper(const Args&) { return Fail("this command is not available yet"); }
int RunBuildScreenSaver(const Args&) { return Fail("this command is not available yet"); }
int RunInstallScreenSaver(const Args&) { return Fail("this command is not available yet"); }
int RunBuildInstaller(const Args&) { return Fail("this command is not available yet"); }
