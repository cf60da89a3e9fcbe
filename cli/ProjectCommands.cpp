// Project commands of the tool (placeholders until the operations exist).
#include "CliSupport.h"
#include "Commands.h"

int RunNew(const Args&) { return Fail("this command is not available yet"); }
int RunInfo(const Args&) { return Fail("this command is not available yet"); }
int RunSet(const Args&) { return Fail("this command is not available yet"); }
int RunPage(const Args&) { return Fail("this command is not available yet"); }
