// CPlasmaLogin: the log-in start under Plasma, given the page only where Plasma lacks it.
#include "CPlasmaLogin.h"

#include "CPlasmaWallpaper.h"
#include "CSettingsStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

bool CPlasmaLogin::ShouldShow(const Shown& shown, const QString& page, bool givenBefore)
{
    if (shown.mode == QLatin1String("Plasma wallpaper")) {
        const QString address = QUrl::fromLocalFile(page).toString();
        for (const QString& shownPage : shown.pages)
            if (shownPage != address)
                return true;
        // Also reached with no addresses at all, as when the script in Read failed: Plasma is then
        // left alone.
        return false;
    }
    if (shown.mode == QLatin1String("still"))
        return true;
    return !givenBefore;
}

CPlasmaLogin::Shown CPlasmaLogin::Read()
{
    Shown shown;
    shown.mode = CPlasmaWallpaper::Mode();
    if (shown.mode != QLatin1String("Plasma wallpaper"))
        return shown;
    const QString id = QString::fromLatin1(CPlasmaWallpaper::kPluginId);
    const QString script = QStringLiteral(
                               "var pages = [], ds = desktops();\n"
                               "for (var i = 0; i < ds.length; ++i) if (ds[i].wallpaperPlugin === '%1') {\n"
                               "  ds[i].currentConfigGroup = ['Wallpaper', '%1', 'General'];\n"
                               "  pages.push(String(ds[i].readConfig('Page')));\n"
                               "}\n"
                               "print(JSON.stringify(pages));\n")
                               .arg(id);
    QString printed;
    // A failed script or an unreadable answer leaves the list empty; the caller is not told.
    if (CPlasmaWallpaper::Evaluate(script, &printed))
        for (const QJsonValue& page : QJsonDocument::fromJson(printed.toUtf8()).array())
            shown.pages << page.toString();
    return shown;
}

bool CPlasmaLogin::ShouldShowNow(const QString& page)
{
    // A completed selection leaves this value non-empty, even as "[]" when it replaced nothing,
    // and CPlasmaWallpaper::Restore empties it again.
    const bool givenBefore = !CSettingsStore().DesktopValue(CPlasmaWallpaper::kRestoreValue).isEmpty();
    return ShouldShow(Read(), page, givenBefore);
}
