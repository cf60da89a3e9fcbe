// Package commands of the tool (placeholders until the operations exist).
#include "CliSupport.h"
#include "Commands.h"

int RunPackage(const Args&) { return Fail("this command is not available yet"); }
