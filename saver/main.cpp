// GlowSaver: the screensaver program (template GlowSaver.dat; a copy with a package is a saver).
#include "CSaverProgram.h"

int main(int argc, char** argv) { return CSaverProgram::Run(argc, argv); }
