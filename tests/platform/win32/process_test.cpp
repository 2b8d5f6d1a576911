// A started program under Windows: followed with everything it starts
// through its job, its own exit code reported, and the end of its last
// process waking a long wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/started_process.h"
#include "platform/win32/win32_host.h"

namespace {

// win_target.exe, built beside this test: with --never --close-after MS it
// shows nothing and ends MS ms after its start.
std::string Target() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::string narrow(path, path + length);  // the build folder's path is ASCII
    return "\"" + narrow.substr(0, narrow.find_last_of('\\') + 1) + "win_target.exe\" --never";
}

TEST(StartedProcess, HasEndedOnceEveryProcessOfItsJobHasEnded) {
    struct Case {
        std::string commandLine;
        ULONGLONG atLeastMs;  // the last process of the tree ends then
        uint32_t exitCode;    // the started process's own
    } cases[] = {
        {"cmd.exe /c exit 3", 0, 3},
        {"cmd.exe /c start \"\" " + Target() + " --close-after 2000", 2000, 0},
        {"cmd.exe /c \"start \"\" " + Target() + " --close-after 2000 & exit 3\"", 2000, 3},
    };
    // Under Wine the first program that needs the desktop starts its
    // process, which then lives as long as we do: not inside a start's job.
    GetDesktopWindow();
    Win32Host host(GetModuleHandleW(nullptr));
    for (const Case& c : cases) {
        const ULONGLONG start = GetTickCount64();
        std::unique_ptr<StartedProgram> program = host.StartProgram(c.commandLine, SW_SHOWNOACTIVATE);
        // A wait that the end did not wake would last a minute.
        while (!program->End().Ended() && GetTickCount64() - start < 30000) host.WaitForEvents(60000);
        const ULONGLONG took = GetTickCount64() - start;
        const ProcessEnd end = program->End();
        ASSERT_TRUE(end.Ended()) << c.commandLine;
        EXPECT_LT(took, 30000u) << c.commandLine;
        EXPECT_GE(took, c.atLeastMs) << c.commandLine;
        EXPECT_EQ(end.kind, ProcessEnd::Kind::Exited) << c.commandLine;
        EXPECT_EQ(end.number, c.exitCode) << c.commandLine;
    }
}

// Started as Win32Host::StartProgram starts it, its handles among `wakers`.
std::unique_ptr<StartedProcess> Start(const std::string& commandLine, std::vector<HANDLE>& wakers) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::wstring writable(commandLine.begin(), commandLine.end());  // ASCII
    if (!CreateProcessW(nullptr, &writable[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                        &startup, &process))
        return nullptr;
    HANDLE job = StartedProcess::NewJob(process.hProcess);
    StartedProcess::Resume(process.hProcess, process.hThread, job, commandLine);
    return std::make_unique<StartedProcess>(process.hProcess, job, wakers);
}

// What the wait may wake on: no handle closed or there twice (a wait on
// one fails at once, and every wait after it).
void ExpectUsableWakers(const std::vector<HANDLE>& wakers, const std::string& what) {
    EXPECT_EQ(std::set<HANDLE>(wakers.begin(), wakers.end()).size(), wakers.size()) << what;
    for (HANDLE waker : wakers) EXPECT_NE(WaitForSingleObject(waker, 0), WAIT_FAILED) << what;
}

TEST(StartedProcess, LeavesNoHandleAmongTheWakersOnceItsEndIsSeen) {
    const struct {
        std::string commandLine;
        bool waitForTheEnd;  // else it goes while it runs
    } cases[] = {
        {"cmd.exe /c exit 3", true},
        // The launcher's end, then its program's: the members' handles come and go.
        {"cmd.exe /c start \"\" " + Target() + " --close-after 1500", true},
        {Target() + " --close-after 2000", false},
    };
    GetDesktopWindow();  // as in the test before: Wine's desktop process outside the jobs
    HANDLE other = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // another waker, which stays
    for (const auto& c : cases) {
        std::vector<HANDLE> wakers = {other};
        {
            std::unique_ptr<StartedProcess> program = Start(c.commandLine, wakers);
            ASSERT_NE(program, nullptr) << c.commandLine;
            EXPECT_EQ(wakers.size(), 2u) << c.commandLine;
            const ULONGLONG limit = GetTickCount64() + 30000;
            while (c.waitForTheEnd && !program->End().Ended() && GetTickCount64() < limit) {
                ExpectUsableWakers(wakers, c.commandLine);
                Sleep(25);
            }
            EXPECT_EQ(program->End().Ended(), c.waitForTheEnd) << c.commandLine;
            if (c.waitForTheEnd) {
                EXPECT_EQ(wakers, std::vector<HANDLE>{other}) << c.commandLine;
            }
        }
        EXPECT_EQ(wakers, std::vector<HANDLE>{other}) << c.commandLine;
    }
    CloseHandle(other);
}

TEST(StartedProcess, AStartThatCannotBeResumedIsEndedAndNamed) {
    // A thread handle that ResumeThread refuses: an event's.
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::wstring commandLine = L"cmd.exe /c exit 3";
    ASSERT_TRUE(CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                               &startup, &process));
    HANDLE watched = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), process.hProcess, GetCurrentProcess(), &watched, 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
    HANDLE notAThread = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    try {
        StartedProcess::Resume(process.hProcess, notAThread, nullptr, "cmd.exe /c exit 3");
        ADD_FAILURE() << "resumed";
    } catch (const HostError& error) {
        EXPECT_EQ(error.number, kErrorCannotStart);
        EXPECT_EQ(error.description.rfind("Cannot start \"cmd.exe /c exit 3\": ResumeThread: ", 0), 0u)
            << error.description;
    }
    // Ended, not left suspended for a wait without end.
    EXPECT_EQ(WaitForSingleObject(watched, 10000), WAIT_OBJECT_0);
    DWORD exitCode = 0;
    EXPECT_TRUE(GetExitCodeProcess(watched, &exitCode));
    EXPECT_EQ(exitCode, 1u);
    CloseHandle(watched);
    CloseHandle(process.hThread);
}

}  // namespace
