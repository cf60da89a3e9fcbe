// CScreenMetrics: the primary screen's metrics for the page's caption layer.
#pragma once

#include "Environment.h"

class CScreenMetrics {
public:
    // The primary screen's vertical logical dots per inch, height and work area, when a
    // QGuiApplication with a screen exists; otherwise the defaults of DisplayMetrics.
    static DisplayMetrics Primary();
};
