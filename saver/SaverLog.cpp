// SaverLog: messages prefixed with the program's name.
#include "SaverLog.h"

#include <cstdio>

void SaverLog(const QString& text)
{
    std::fprintf(stderr, "GlowSaver: %s\n", text.toLocal8Bit().constData());
}
