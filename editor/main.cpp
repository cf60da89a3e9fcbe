// GlowEd: the Glowpane editor.
#include "CGlowpaneApp.h"
#include "EditorStartup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    PrepareEditorProcess(argc, argv);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("GlowEd"));
    QApplication::setApplicationVersion(QStringLiteral("4.0.0.1"));
    EditorEnvironment environment;
    int result = 0;
    {
        CGlowpaneApp app;
        if (!app.InitInstance(QApplication::arguments())) return 0;
        result = QApplication::exec();
    }
    return result;
}
