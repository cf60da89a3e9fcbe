// Builds the shared profile: scheme handler, request filter, injected Ruffle and the page settings.
#include "BrowserProfile.h"

#include "PageRequestInterceptor.h"
#include "RuffleInjection.h"
#include "RuffleSchemeHandler.h"
#include "WebEngineSetup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QWebEngineView>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace {

// The application object owns the profile. The pointer turns null when the profile is deleted, by
// Release or with the application, and that is how Instance knows to build a new one.
QPointer<QWebEngineProfile> profile;
// Keeps the scripts apart from the profile, so they survive a Release and can be inserted into the
// next one.
QList<QWebEngineScript>& AddedScripts()
{
    static QList<QWebEngineScript> scripts;
    return scripts;
}

}  // namespace

// The script is listed first because Instance inserts the whole list into a new profile. Without a
// profile, calling Instance is therefore enough, and a second insert here would add the script
// twice. A profile that already exists has read the list before, so it gets the script directly.
void BrowserProfile::AddScript(const QWebEngineScript& script)
{
    AddedScripts().append(script);
    if (profile)
        profile->scripts()->insert(script);
    else
        Instance();
}

bool BrowserProfile::Release()
{
    if (!profile)
        return false;
    // A profile must outlive its pages, and every page here lives in a view.
    const QWidgetList widgets = QApplication::allWidgets();
    // The list includes hidden widgets, so a view that is merely hidden also keeps the profile.
    for (const QWidget* widget : widgets)
        if (qobject_cast<const QWebEngineView*>(widget))
            return false;
    delete profile.data();
    return true;
}

QWebEngineProfile* BrowserProfile::Instance()
{
    if (profile)
        return profile;

    // No name: off the record, nothing written to disk.
    profile = new QWebEngineProfile(QCoreApplication::instance());
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile->setSpellCheckEnabled(false);
    profile->installUrlSchemeHandler(WebEngineSetup::SchemeName, new RuffleSchemeHandler(profile));
    profile->setUrlRequestInterceptor(new PageRequestInterceptor(profile));

    // One answer steers three things that have to agree: the Ruffle script, WebGL and the
    // accelerated canvas.
    const bool bGpu = WebEngineSetup::HasGpu();
    profile->scripts()->insert(RuffleInjection::Script(bGpu));
    // Replays the scripts from earlier AddScript calls, after Ruffle's own.
    for (const QWebEngineScript& script : AddedScripts())
        profile->scripts()->insert(script);

    // Settings of the profile are the defaults for the pages made with it, unless a page overrides
    // them itself.
    QWebEngineSettings* settings = profile->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    // Stops scripts from opening windows unasked; a link the user clicks can still ask for one,
    // which CBrowserPage::createWindow handles.
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    settings->setAttribute(QWebEngineSettings::TouchIconsEnabled, false);
    settings->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false); // movies play their sound
    settings->setAttribute(QWebEngineSettings::WebGLEnabled, bGpu);
    settings->setAttribute(QWebEngineSettings::Accelerated2dCanvasEnabled, bGpu);
    settings->setDefaultTextEncoding(QStringLiteral("UTF-8"));
    return profile;
}
