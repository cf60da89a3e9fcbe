// CProcessLauncher: QProcess for detached and awaited programs, and a PATH lookup made at call time.
#include "CProcessLauncher.h"

#include <QProcess>
#include <QStandardPaths>

CProcessLauncher::~CProcessLauncher() = default;

bool CProcessLauncher::StartDetached(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    return QProcess::startDetached(program, arguments, workingFolder);
}

bool CProcessLauncher::Run(const QString& program, const QStringList& arguments, int timeoutMs, QByteArray* output)
{
    if (FindProgram(program).isEmpty())
        return false;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString CProcessLauncher::FindProgram(const QString& name) const { return QStandardPaths::findExecutable(name); }
