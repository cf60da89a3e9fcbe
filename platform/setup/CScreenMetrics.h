// CScreenMetrics: the screens' names, sizes and metrics for the page's caption layer.
//
// The screens are named as the live desktop knows them: the QScreens of the QGuiApplication, but
// where the desktop shows on layer surfaces (wlroots), the compositor's outputs as xdg-output
// names them ("HEADLESS-1", "DP-2"), read through a Wayland connection of our own, at 96 dpi
// without a task bar.
#pragma once

#include "Environment.h"

#include <QSize>
#include <QString>

#include <optional>
#include <vector>

class QScreen;

class CScreenMetrics {
public:
    struct Screen {
        QString name;  // the output name users see: "HDMI-1", "eDP-1"
        QSize size;    // logical pixels
        DisplayMetrics metrics;
    };

    // The primary screen's vertical logical dots per inch, height and work area, when a
    // QGuiApplication with a screen exists; otherwise the defaults of DisplayMetrics.
    static DisplayMetrics Primary();
    // Every screen, the primary one first (on layer surfaces: in the compositor's order); empty
    // without a QGuiApplication or a compositor.
    static std::vector<Screen> All();
    // The screen of that name; nothing when no screen has it.
    static std::optional<Screen> Named(const QString& name);
    static DisplayMetrics Of(const QScreen& screen);
};
