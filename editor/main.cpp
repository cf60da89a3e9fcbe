// GlowEd: the Glowpane editor.
#include "CGlowpaneApp.h"
#include "EditorStartup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    PrepareEditorProcess();
    QApplication application(argc, argv);
    EditorEnvironment environment;
    int result = 0;
    {
        CGlowpaneApp app;
        if (!app.InitInstance(QApplication::arguments())) return 0;
        result = QApplication::exec();
    }
    return result;
}
