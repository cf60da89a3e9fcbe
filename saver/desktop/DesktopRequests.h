// ServeDesktopRequests: what a running desktop answers on its single-instance channel — its
// status, a new page, pause, resume and stop — for either kind of desktop session
// (CDesktopSession, CLayerDesktopSession). The caller clears the answerer before the session goes.
#pragma once

#include "CDesktopControl.h"
#include "CSingleInstance.h"

#include <QCoreApplication>
#include <QString>

template <class Session>
void ServeDesktopRequests(CSingleInstance& instance, Session& session, const QString& mode)
{
    instance.SetAnswerer([&session, mode](const QString& request) {
        return request == QLatin1String(CDesktopControl::kStatusRequest) ? session.Status(mode) : QString();
    });
    QObject::connect(&instance, &CSingleInstance::Request, &session, [&session](const QString& request) {
        const QString pagePrefix = QLatin1String(CDesktopControl::kPageRequest);
        if (request.startsWith(pagePrefix) && request.size() > pagePrefix.size())
            session.LoadPage(request.mid(pagePrefix.size()));
        else if (request == QLatin1String(CDesktopControl::kPauseRequest))
            session.SetUserPaused(true);
        else if (request == QLatin1String(CDesktopControl::kResumeRequest))
            session.SetUserPaused(false);
        else if (request == QLatin1String(CDesktopControl::kStopRequest))
            QCoreApplication::exit(0);
    });
}
