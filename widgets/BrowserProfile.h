// The one WebEngine profile of a program: off the record, locked down, with Ruffle injected.
#pragma once

class QWebEngineProfile;

class BrowserProfile
{
public:
    // Made on first use (after QApplication exists) and owned by the application object.
    static QWebEngineProfile* Instance();
};
