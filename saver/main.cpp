// GlowSaver: the screensaver program (template GlowSaver.dat; a copy with a package is a saver).
#include "CSaverProgram.h"
#include "Version.h"

int main(int argc, char** argv)
{
    if (PrintVersionIfAsked(argc, argv, "GlowSaver"))
        return 0;
    return CSaverProgram::Run(argc, argv);
}
