// fault_win_probe.exe: what the fault tests do to Tolvane's windows under
// Wine beyond what win_probe does.
//
//   fault_win_probe ping SECONDS [INTERVAL_MS]
//       sends WM_NULL to every Form1 with SendMessageTimeout (1000 ms,
//       abort if hung), one round every INTERVAL_MS (default 200), for
//       SECONDS; prints "pings=N answered=A max_ms=M slow=S forms=F" and
//       exits 0 when every ping was answered within 1000 ms.
//   fault_win_probe close-all
//       asks every Form1 to close (WM_CLOSE); prints "closed=N".
//   fault_win_probe launch MARKER PROGRAM [ARGS...]
//       opens MARKER as an inheritable handle, starts PROGRAM with handle
//       inheritance on (so the program holds that handle as its parent
//       gave it), prints "marker=0x.. pid=N", waits for it and exits with
//       its exit code.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char kFormClass[] = "TolvaneForm1";

std::vector<HWND> Forms() {
    std::vector<HWND> forms;
    HWND window = nullptr;
    while ((window = FindWindowExA(nullptr, window, kFormClass, nullptr)) != nullptr) forms.push_back(window);
    return forms;
}

int Ping(double seconds, DWORD intervalMs) {
    const DWORD limit = static_cast<DWORD>(seconds * 1000);
    const DWORD start = GetTickCount();
    long pings = 0, answered = 0, slow = 0;
    DWORD maxMs = 0;
    size_t forms = 0;
    do {
        const DWORD round = GetTickCount();
        const std::vector<HWND> found = Forms();
        if (found.size() > forms) forms = found.size();
        for (HWND form : found) {
            DWORD_PTR result = 0;
            const DWORD sent = GetTickCount();
            const LRESULT ok = SendMessageTimeoutA(form, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &result);
            const DWORD took = GetTickCount() - sent;
            // A form that closed meanwhile is no failure of the program.
            if (!ok && !IsWindow(form)) continue;
            ++pings;
            if (ok && took <= 1000) {
                ++answered;
                if (took > maxMs) maxMs = took;
            } else {
                ++slow;
                maxMs = took > maxMs ? took : maxMs;
                std::fprintf(stderr, "fault_win_probe: ping %ld not answered within 1000 ms (%lu ms)\n", pings,
                             took);
            }
        }
        const DWORD spent = GetTickCount() - round;
        if (spent < intervalMs) Sleep(intervalMs - spent);
    } while (GetTickCount() - start < limit);
    std::printf("pings=%ld answered=%ld max_ms=%lu slow=%ld forms=%zu\n", pings, answered, maxMs, slow, forms);
    return slow == 0 && pings > 0 ? 0 : 1;
}

std::string Quoted(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
    std::string out = "\"";
    for (char c : arg) {
        if (c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

int Launch(const char* marker, const std::vector<std::string>& command) {
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    HANDLE handle = CreateFileA(marker, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                &inheritable, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "fault_win_probe: cannot open %s (%lu)\n", marker, GetLastError());
        return 2;
    }
    std::string line;
    for (const std::string& arg : command) line += (line.empty() ? "" : " ") + Quoted(arg);
    std::vector<char> writable(line.begin(), line.end());
    writable.push_back('\0');

    // The program runs in its own folder, as when started from there.
    std::string folder = command[0];
    const size_t slash = folder.find_last_of("\\/");
    folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash);

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, writable.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &startup,
                        &process)) {
        std::fprintf(stderr, "fault_win_probe: cannot start %s (%lu)\n", line.c_str(), GetLastError());
        return 2;
    }
    std::printf("marker=0x%llx pid=%lu\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(handle)),
                process.dwProcessId);
    std::fflush(stdout);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    return static_cast<int>(code);
}

int Usage() {
    std::fprintf(stderr, "usage: fault_win_probe ping SECONDS [INTERVAL_MS] | close-all | "
                         "launch MARKER PROGRAM [ARGS...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    _setmode(_fileno(stdout), _O_BINARY);
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage();
    if (args[0] == "ping" && (args.size() == 2 || args.size() == 3))
        return Ping(std::atof(args[1].c_str()), args.size() == 3 ? std::strtoul(args[2].c_str(), nullptr, 10) : 200);
    if (args[0] == "close-all" && args.size() == 1) {
        long closed = 0;
        for (HWND form : Forms()) closed += PostMessageA(form, WM_CLOSE, 0, 0) ? 1 : 0;
        std::printf("closed=%ld\n", closed);
        return closed > 0 ? 0 : 1;
    }
    if (args[0] == "launch" && args.size() >= 3)
        return Launch(args[1].c_str(), std::vector<std::string>(args.begin() + 2, args.end()));
    return Usage();
}
