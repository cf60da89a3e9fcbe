// GlowInst: the installer. The template ends at once; a copy carrying a package runs the wizard.
#include "CGlowInstApp.h"
#include "Version.h"

int main(int argc, char** argv)
{
    if (PrintVersionIfAsked(argc, argv, "GlowInst"))
        return 0;
    CGlowInstApp app(argc, argv);
    return app.InitInstance();
}
