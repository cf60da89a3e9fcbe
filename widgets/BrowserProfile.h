// The one WebEngine profile of a program: off the record, locked down, with Ruffle injected.
#pragma once

class QWebEngineProfile;
class QWebEngineScript;

class BrowserProfile
{
public:
    // Made on first use (after QApplication exists) and owned by the application object.
    static QWebEngineProfile* Instance();
    // Adds script to the profile's scripts, now and in every profile made after a Release.
    static void AddScript(const QWebEngineScript& script);
    // Deletes the profile, when one was made and no view shows a page any more, so that its
    // renderer processes end; the next Instance makes a new one. False when it was kept (or none existed).
    static bool Release();
};
