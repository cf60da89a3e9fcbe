// GlowpanePage: the exported page in a browser of its own, with Ruffle put into it before the page
// runs, paused on its frame when told. Nothing here is Plasma's: a later Plasma's form uses it as is
// (with its own QtWebEngine import). The page reads only its own folder and Ruffle's: the browser
// profile refuses every other address (other files, the network), and the page is not loaded before.
import QtQuick 2.15
import QtWebEngine 1.10
import "../imports/org/norvane/glowpane" 1.0 as Glowpane

Item {
    id: root

    property url page
    property string stamp  // a new one loads the page again
    property bool paused: false

    // Ruffle's files beside this one: the loader, its cores and the shim that reads them (this
    // browser's fetch() refuses file: addresses, XMLHttpRequest does not).
    readonly property url ruffleFolder: Qt.resolvedUrl("../ruffle/")

    // A player on a desktop: starts at once, no splash, overlay or menu, no network, no links.
    readonly property string ruffleConfig: JSON.stringify({
        publicPath: ruffleFolder.toString(),
        autoplay: "on",
        splashScreen: false,
        unmuteOverlay: "hidden",
        contextMenu: "off",
        menu: false,
        allowNetworking: "none",
        openUrlMode: "deny",
        allowScriptAccess: false,
        upgradeToHttps: false,
        warnOnUnsupportedContent: false,
        showSwfDownload: false,
        allowFullscreen: false,
        logLevel: "error",
        preferredRenderer: "canvas"
    })

    // The desktop's clicks stay Plasma's (its menu, its icons): the page takes no input.
    enabled: false

    // A profile of its own: the filter below applies to this page only, nothing is kept on disk.
    WebEngineProfile {
        id: profile
        offTheRecord: true
    }

    Glowpane.PageGuard {
        id: guard
        profile: profile
        page: root.page
        ruffleFolder: root.ruffleFolder
    }

    WebEngineView {
        id: view
        anchors.fill: parent
        profile: profile
        url: guard.ready ? guard.page : "about:blank"  // the guard's, so its folders are set first
        backgroundColor: "black"
        audioMuted: true
        settings.localContentCanAccessRemoteUrls: false
        settings.localContentCanAccessFileUrls: true
        settings.javascriptCanOpenWindows: false
        settings.showScrollBars: false
        settings.focusOnNavigationEnabled: false
        settings.errorPageEnabled: false
        userScripts: [
            WebEngineScript {
                name: "glowpane-config"
                injectionPoint: WebEngineScript.DocumentCreation
                worldId: WebEngineScript.MainWorld
                runOnSubframes: true
                sourceCode: "window.RufflePlayer=window.RufflePlayer||{};window.RufflePlayer.config=" + root.ruffleConfig
                            + ";window.glowpaneShim={scheme:'file:'};"
                            // every player Ruffle made, whatever element name it chose
                            + "window.glowpanePause=function(on){Array.prototype.filter.call(document.querySelectorAll('*'),"
                            + "function(e){return typeof e.ruffle==='function';})"
                            + ".forEach(function(p){try{var r=p.ruffle?p.ruffle():p;"
                            + "if(on)(r.suspend?r.suspend():r.pause());else(r.resume?r.resume():r.play());}catch(e){}});};"
            },
            WebEngineScript {
                name: "glowpane-ruffle"
                injectionPoint: WebEngineScript.DocumentCreation
                worldId: WebEngineScript.MainWorld
                runOnSubframes: true
                sourceUrl: Qt.resolvedUrl("../ruffle/page.js")
            }
        ]
        // Only the page itself is shown here; a link goes to the user's browser.
        onNavigationRequested: {
            if (request.navigationType === WebEngineNavigationRequest.LinkClickedNavigation) {
                request.action = WebEngineNavigationRequest.IgnoreRequest;
                Qt.openUrlExternally(request.url);
            }
        }
        onLoadingChanged: {
            if (loadRequest.status === WebEngineLoadRequest.LoadSucceededStatus)
                root.applyPause();
        }
        onJavaScriptConsoleMessage: {
            if (level === WebEngineView.ErrorMessageLevel)
                console.warn("glowpane page:", message);
        }
    }

    // The player appears some time after the load: a pause asked before it is asked again.
    Timer {
        interval: 1000
        repeat: true
        running: root.paused
        onTriggered: root.applyPause()
    }

    onPausedChanged: applyPause()
    onStampChanged: view.reload()

    function applyPause() {
        view.runJavaScript("window.glowpanePause&&window.glowpanePause(" + (root.paused ? "true" : "false") + ")");
    }
}
