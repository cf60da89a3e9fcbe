// CProcessLauncher: QProcess::startDetached and a PATH lookup made at call time.
#include "CProcessLauncher.h"

#include <QProcess>
#include <QStandardPaths>

CProcessLauncher::~CProcessLauncher() = default;

bool CProcessLauncher::StartDetached(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    return QProcess::startDetached(program, arguments, workingFolder);
}

QString CProcessLauncher::FindProgram(const QString& name) const { return QStandardPaths::findExecutable(name); }
