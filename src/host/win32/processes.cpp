// The window lookup, the start of a program, the end of our own process.
#include <vector>

#include "host/win32/system_error.h"
#include "host/win32/win32_host.h"

uint32_t Win32Host::FindWindowA(const char* className, const std::string& windowName) {
    const HWND window = ::FindWindowA(className, windowName.c_str());
    // Callers test the handle only against 0, so a handle whose low half
    // happens to be 0 must still read as found.
    const auto bits = reinterpret_cast<uintptr_t>(window);
    const auto handle = static_cast<uint32_t>(bits);
    return bits != 0 && handle == 0 ? 1u : handle;
}

int Win32Host::StartProgram(const std::string& commandLine, int showState) {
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
    // The program is never watched by process, only by its window.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(process.dwProcessId);
}

void Win32Host::EndProgram() {
    // Every file of the program is closed with the process; nothing is buffered.
    ExitProcess(0);
}
