// GlowEd: the Glowpane editor.
#include "CGlowpaneApp.h"
#include "EditorStartup.h"
#include "Version.h"

#include <QApplication>

// Answers a version request and exits, or else prepares the process, starts the editor and returns
// the event loop's result.
int main(int argc, char* argv[])
{
    if (PrintVersionIfAsked(argc, argv, "GlowEd"))
        return 0;
    PrepareEditorProcess(argc, argv);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("GlowEd"));
    QApplication::setApplicationVersion(QString::fromLatin1(kGlowpaneVersion));
    EditorEnvironment environment;
    int result = 0;
    {
        // The inner block destroys the app before the environment and the QApplication.
        CGlowpaneApp app;
        if (!app.InitInstance(QApplication::arguments())) return 0;
        result = QApplication::exec();
    }
    return result;
}
