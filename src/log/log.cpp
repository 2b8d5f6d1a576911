/*
 * Writes each message through one open, print and close, so that no file number stays taken
 * between calls.
 */
#include "log/log.h"

#include <cstdio>

#include "runtime/runtime.h"

std::string FormatStamp(const LocalTime& time) {
    // Hour 9, minute 5, second 7 give "09:05.07": eight characters and the terminator.
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d.%02d", time.hour % 100, time.minute % 100,
                  time.second % 100);
    return stamp;
}

void Log(Runtime& program, const std::string& message) {
    Host& host = program.Platform();
    try {
        // The clock is read before the file is opened, so a slow open does not shift the stamp.
        const LocalTime now = host.clock.CurrentTime();
        TextFiles& files = program.Files();
        const int file = files.FreeFile();
        const std::string path = host.files.AppDirectory() + host.files.PathSeparator() + "Tolvane.log";
        files.Open(file, path, OpenMode::Append);
        const std::string line = FormatStamp(now) + " -> " + message;
        files.PrintLine(file, line);
        files.Close(file);
    } catch (const HostError& error) {
        program.ShowMessage("Error_Log : " + error.description, FormWindow::kStyleOk);
        host.window.EndProgram();
    }
}
