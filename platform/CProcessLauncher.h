// CProcessLauncher: starts a program without waiting for it. The seam where tests watch what is started.
#pragma once

#include <QString>
#include <QStringList>

class CProcessLauncher {
public:
    virtual ~CProcessLauncher();

    // Starts program (a path or a name looked up in PATH) with arguments, detached from us.
    // true when the program was started; its outcome is not awaited.
    virtual bool StartDetached(const QString& program, const QStringList& arguments, const QString& workingFolder = {});

    // The full path of a program found in PATH, or empty.
    virtual QString FindProgram(const QString& name) const;
};
