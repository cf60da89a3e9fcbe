// CMainFrame: the main window — menus, the toolbar with its drop-down buttons, the status bar.
#pragma once

#include <QMainWindow>

class CCommandActions;
class CDropDownButton;
class CGlowpaneDoc;
class CGlowpaneView;
class CKeyIndicators;
class QAction;
class QLabel;
class QMenu;
class QToolBar;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    enum ControlBar { kToolBar, kStatusBar };

    explicit CMainFrame(CGlowpaneDoc* doc);
    ~CMainFrame() override;

    CGlowpaneView* View() const { return m_pView; }
    QAction* Action(int id) const;
    QToolBar* ToolBar() const { return m_pToolBar; }
    CDropDownButton* DropDownButton(int id) const;
    // The submenu a drop-down button shows (a piece of the main menu).
    QMenu* DropDownMenu(int id) const;
    // The drop-down menu shown last (null before the first).
    QMenu* LastDropDown() const { return m_pLastDropDown; }
    QLabel* MessagePane() const { return m_pReady; }
    CKeyIndicators* Indicators() const { return m_pIndicators; }

    void ShowControlBar(ControlBar bar, bool show);
    bool IsControlBarVisible(ControlBar bar) const;

    // Shows the submenu of a drop-down button under the button.
    void OnToolbarDropDown(int id);
    // Sends a command the way a menu choice does.
    void OnCommand(int id);
    // Applies the update rules to every command's action.
    void UpdateCommandUI();
    // Processes events until the window manager has mapped the window (at most one second).
    void WaitUntilMapped();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Export › Deactivate Wallpaper / Deactivate Screensaver: take back what activation did.
    void OnDeactivateWallpaper();
    void OnDeactivateScreensaver();

    void BuildFileMenu();
    void BuildEditMenu();
    void BuildViewMenu();
    void BuildHelpMenu();
    void BuildToolBar();
    void BuildStatusBar();
    QMenu* AddMenu(QMenu* parent, const QString& title);
    void AddActions(QMenu* menu, std::initializer_list<int> ids);
    void UpdateRecentFiles();
    void UpdateCaption();

    CGlowpaneDoc* m_pDoc;
    CCommandActions* m_pCommands;
    CGlowpaneView* m_pView;
    QToolBar* m_pToolBar = nullptr;
    QLabel* m_pReady = nullptr;
    CKeyIndicators* m_pIndicators = nullptr;
    QMenu* m_pLastDropDown = nullptr;
};
