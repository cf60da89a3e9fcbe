// CWallpaperScreenDlg: asked by Activate Wallpaper when there are several screens — which one
// the wallpaper is for, "All screens" first.
#pragma once

#include "CEditorDialog.h"

#include <QList>
#include <QSize>
#include <QString>

class QListWidget;

class CWallpaperScreenDlg : public CEditorDialog {
    Q_OBJECT
public:
    struct Screen {
        QString name;
        QSize size;
    };

    CWallpaperScreenDlg(const QList<Screen>& screens, QWidget* parent = nullptr);

    // Exchange member, read after OK: the chosen screen's name, empty for all screens.
    QString m_strScreen;

    QListWidget* ScreenList() const { return m_pList; }

protected:
    bool SaveData() override;

private:
    QList<Screen> m_screens;
    QListWidget* m_pList;
};
