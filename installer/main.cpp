// GlowInst: the installer. The template ends at once; a copy carrying a package runs the wizard.
#include "CGlowInstApp.h"

int main(int argc, char** argv)
{
    CGlowInstApp app(argc, argv);
    return app.InitInstance();
}
