// saver_test_install PROJECT.glw TARGET TEMPLATE: builds a screensaver the way the engine does
// (template copy, project compressed as entry 0) and registers it through the platform layer,
// as InstallScreenSaver does; for the XScreenSaver peer test where the tool's command is missing.
#include "CDesktopEnvironment.h"
#include "SaverHarness.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: saver_test_install PROJECT.glw TARGET TEMPLATE\n");
        return 2;
    }
    const QString project = QString::fromLocal8Bit(argv[1]);
    const QString target = QString::fromLocal8Bit(argv[2]);
    if (!SaverPackage::BuildFromFile(QString::fromLocal8Bit(argv[3]), target, project, true)) {
        std::fprintf(stderr, "saver_test_install: cannot build %s\n", argv[2]);
        return 1;
    }
    QFile::setPermissions(target, QFile::permissions(target) | QFile::ExeOwner | QFile::ExeGroup |
                                      QFile::ExeOther);
    CDesktopEnvironment environment;
    environment.StartScreenSaverInstallation(target.toStdString());
    return 0;
}
