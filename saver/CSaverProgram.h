// CSaverProgram: the screensaver from process start to exit code.
//
// The start-up set-up runs first in every mode; then the command line decides:
//   configure, change password, unknown letters: -1, nothing shown
//   full screen: 0 after the saver closes, or 0 at once when one already runs (it comes
//                to the front)
//   preview / XScreenSaver: drawn into the given window until it disappears (or SIGTERM),
//                then 0; -1 when that window does not exist
#pragma once

class CSaverProgram {
public:
    static constexpr int kExitOk = 0;
    static constexpr int kExitFailed = -1;

    static int Run(int argc, char** argv);
};
