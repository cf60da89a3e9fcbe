// CWallpaperScreenDlg: "All screens", then each screen by name and size.
#include "CWallpaperScreenDlg.h"

#include <QListWidget>

// Builds a list whose row 0 stands for all screens and whose row n is m_screens[n - 1]. SaveData
// turns the current row back into m_strScreen, and a double-click saves and accepts in one go.
CWallpaperScreenDlg::CWallpaperScreenDlg(const QList<Screen>& screens, QWidget* parent)
    : CEditorDialog(parent, QStringLiteral("Activate Wallpaper"), 202, 112), m_screens(screens)
{
    AddLabel(QStringLiteral("Show the wallpaper on:"), 7, 7, 188, 8);
    m_pList = new QListWidget(this);
    m_pList->setObjectName(QStringLiteral("WallpaperScreens"));
    m_pList->addItem(QStringLiteral("All screens"));
    for (const Screen& screen : m_screens)
        m_pList->addItem(
            QStringLiteral("%1 (%2 \u00d7 %3)").arg(screen.name).arg(screen.size.width()).arg(screen.size.height()));
    m_pList->setCurrentRow(0);
    Units().Place(*m_pList, 7, 19, 188, 66);
    connect(m_pList, &QListWidget::itemDoubleClicked, this, [this] {
        if (SaveData())
            accept();
    });
    AddOk(94, 90, 48, 15);
    AddCancel(147, 90, 48, 15);
    SetProgramIcon();
}

bool CWallpaperScreenDlg::SaveData()
{
    const int row = m_pList->currentRow();
    // Row 2 gives m_screens[1].name; row 0, or -1 when no row is current, gives the empty name.
    m_strScreen = row >= 1 && row <= m_screens.size() ? m_screens[row - 1].name : QString();
    return true;
}
