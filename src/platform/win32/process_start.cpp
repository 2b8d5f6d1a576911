// The start of a program, and the end of our own process.
#include "platform/win32/seam_text.h"
#include "platform/win32/started_process.h"
#include "platform/win32/system_error.h"
#include "platform/win32/win32_host.h"

namespace {

// The program of a command line, as CreateProcess reads it: up to the
// closing quote when it begins with one, else up to the first blank.
std::string ProgramOf(const std::string& commandLine) {
    if (!commandLine.empty() && commandLine[0] == '"') {
        const size_t close = commandLine.find('"', 1);
        return commandLine.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    }
    return commandLine.substr(0, commandLine.find_first_of(" \t"));
}

}  // namespace

std::unique_ptr<StartedProgram> Win32Host::StartProgram(const std::string& commandLine, int showState) {
    if (commandLine.empty())
        throw HostError(kErrorCannotStart, "Cannot start \"\": the command line is empty");

    // CreateProcessW may write into the command line, so it gets a copy.
    std::wstring writable = SeamToWide(commandLine);

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(showState);
    PROCESS_INFORMATION process = {};
    // Suspended until it is in its job, so that nothing it starts escapes.
    if (!CreateProcessW(nullptr, &writable[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                        &process)) {
        const DWORD code = GetLastError();
        throw SystemError(kErrorCannotStart, "Cannot start \"" + commandLine + "\"", code, ProgramOf(commandLine));
    }
    HANDLE job = StartedProcess::NewJob(process.hProcess);
    StartedProcess::Resume(process.hProcess, process.hThread, job, commandLine);
    // Its window tells whether it runs; its process and job, kept for the
    // wait for that window, tell whether it ended before it appeared.
    return std::make_unique<StartedProcess>(process.hProcess, job, processEnds_);
}

void Win32Host::EndProgram() {
    // Every file of the program is closed with the process; nothing is buffered.
    ExitProcess(0);
}
