// CScreenMetrics: the screens' names, sizes and metrics for the page's caption layer.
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
    // Every screen of the QGuiApplication, the primary one first; empty without one.
    static std::vector<Screen> All();
    // The screen of that name; nothing when no screen has it.
    static std::optional<Screen> Named(const QString& name);
    static DisplayMetrics Of(const QScreen& screen);
};
