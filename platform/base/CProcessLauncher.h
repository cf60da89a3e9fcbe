// CProcessLauncher: starts other programs, detached or waited for. The seam where tests watch what is started.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class CProcessLauncher {
public:
    static constexpr char kLogName[] = "programs.log";
    static constexpr long kMaxLogSize = 1L << 20;

    virtual ~CProcessLauncher();

    // Starts program (a path or a name looked up in PATH) with arguments, detached from us: in
    // its own session, its input /dev/null, its output and errors appended to the programs' log
    // (<cache home>/glowpane/programs.log, emptied once it outgrows kMaxLogSize), none of our
    // descriptors, in workingFolder when given. true once the program was executed; its outcome
    // is not awaited.
    virtual bool StartDetached(const QString& program, const QStringList& arguments, const QString& workingFolder = {});

    // Runs program (a path or a name looked up in PATH) with arguments and waits for it at most
    // timeoutMs; a program still running then is killed. Its standard output goes to output
    // when given. true when the program was found and ended normally with exit code 0.
    virtual bool Run(const QString& program, const QStringList& arguments, int timeoutMs,
                     QByteArray* output = nullptr);

    // The full path of a program found in PATH, or empty.
    virtual QString FindProgram(const QString& name) const;
};
