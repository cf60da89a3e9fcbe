// SaverLog: the saver's and the live desktop's one-line messages on standard error.
#pragma once

#include <QString>

// Prints "GlowSaver: <text>" and a line break on standard error.
void SaverLog(const QString& text);
