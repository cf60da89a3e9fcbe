// The Plasma 5 wallpaper: the page set by glowpane under Plasma's icons, widgets and panels,
// paused while a window fills this screen, while the session is locked, on the user's pause and, when
// asked, on battery.
// Everything Plasma-specific is in this file.
import QtQuick 2.15
import QtQuick.Window 2.15
import org.kde.plasma.core 2.0 as PlasmaCore
import org.kde.taskmanager 0.1 as TaskManager
import "../imports/org/norvane/glowpane" 1.0 as Glowpane

Item {
    id: root

    property bool covered: false
    readonly property var adapter: power.data["AC Adapter"]
    readonly property bool onBattery: adapter !== undefined && adapter["Plugged in"] === false

    readonly property bool paused: wallpaper.configuration.Paused || root.covered || lock.locked
                                   || (wallpaper.configuration.PauseOnBattery && root.onBattery)

    // A repeating page replays its loop stored for this screen's size (rendered once by our own
    // program); the live page runs only while there is none.
    Glowpane.LoopPlayer {
        id: replay
        anchors.fill: parent
        visible: replaying
        page: wallpaper.configuration.Page
        stamp: wallpaper.configuration.Stamp
        renderer: wallpaper.configuration.Renderer
        paused: root.paused
    }

    Loader {
        anchors.fill: parent
        active: !replay.replaying
        sourceComponent: GlowpanePage {
            page: wallpaper.configuration.Page
            stamp: wallpaper.configuration.Stamp
            paused: root.paused
        }
    }

    // Locked: nothing of the desktop is seen (the lock screen shows this plugin paused on its frame).
    Glowpane.SessionLock { id: lock }

    PlasmaCore.DataSource {
        id: power
        engine: "powermanagement"
        connectedSources: ["AC Adapter"]
    }

    TaskManager.VirtualDesktopInfo { id: desktopInfo }
    TaskManager.ActivityInfo { id: activityInfo }

    // The windows on this screen, desktop and activity, as Plasma's task manager knows them.
    TaskManager.TasksModel {
        id: tasks
        groupMode: TaskManager.TasksModel.GroupDisabled
        // The screen this desktop is on, as Qt knows it (the same rectangle Plasma gives its containment).
        screenGeometry: Qt.rect(Screen.virtualX, Screen.virtualY, Screen.width, Screen.height)
        activity: activityInfo.currentActivity
        virtualDesktop: desktopInfo.currentDesktop
        filterByScreen: true
        filterByVirtualDesktop: true
        filterByActivity: true
        onDataChanged: root.updateCovered()
        onRowsInserted: root.updateCovered()
        onRowsRemoved: root.updateCovered()
        onModelReset: root.updateCovered()
    }

    // Covered: a window that is not minimised is maximised or full screen here.
    function updateCovered() {
        var any = false;
        for (var i = 0; i < tasks.count && !any; ++i) {
            var index = tasks.index(i, 0);
            if (tasks.data(index, TaskManager.AbstractTasksModel.IsMinimized))
                continue;
            any = tasks.data(index, TaskManager.AbstractTasksModel.IsMaximized)
                  || tasks.data(index, TaskManager.AbstractTasksModel.IsFullScreen);
        }
        covered = any;
    }
}
