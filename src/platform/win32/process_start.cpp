// The start of a program, and the end of our own process.
#include <vector>

#include "platform/win32/started_process.h"
#include "platform/win32/system_error.h"
#include "platform/win32/win32_host.h"

std::unique_ptr<StartedProgram> Win32Host::StartProgram(const std::string& commandLine, int showState) {
    if (commandLine.empty())
        throw HostError(kErrorCannotStart, "Cannot start \"\": the command line is empty");

    // CreateProcessA may write into the command line, so it gets a copy.
    std::vector<char> writable(commandLine.begin(), commandLine.end());
    writable.push_back('\0');

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(showState);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, writable.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        const DWORD code = GetLastError();
        throw SystemError(kErrorCannotStart, "Cannot start \"" + commandLine + "\"", code);
    }
    // Its window tells whether it runs; its process handle, kept for the
    // wait for that window, tells whether it ended before it appeared.
    CloseHandle(process.hThread);
    return std::make_unique<StartedProcess>(process.hProcess, processEnds_);
}

void Win32Host::EndProgram() {
    // Every file of the program is closed with the process; nothing is buffered.
    ExitProcess(0);
}
