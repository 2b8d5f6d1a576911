// win_probe.exe: reads Tolvane's window from outside, through the Win32 API,
// and acts on it, the way a user (or another program) could.
//
//   win_probe form                   Form1: caption, client size, Label1 and
//                                    its font, List1's rows and focus
//   win_probe boxes [--title T]      message boxes of Tolvane's process
//                                    (or those titled T): title, text, icon
//   win_probe ok [--title T]         presses OK on the first such box
//   win_probe close                  asks Form1 to close (WM_CLOSE)
//   win_probe close-window CAPTION   asks a top-level window to close
//   win_probe alive PID              is that process running
//   win_probe kill PID [EXE]         ends it (only if its program is EXE)
//   win_probe env                    the code page and the screen's dpi
//   win_probe resources EXE          its icon 1 (the images) and version texts
//   win_probe wait SECONDS [--title T] CONDITION
//       waits until CONDITION holds: visible | forms N (N forms or more,
//       the first one shown) | box (one shown) | no-form |
//       row N TEXT | window CAPTION | exited PID
//       exit status 0 when it held, 1 on time-out.
//
// An argument "@FILE" stands for the bytes of FILE: a command line that
// passes through Wine is converted, and some tests need exact bytes.
//
// Output is "key=value" lines. Text is printed as its bytes in the system
// code page, or in UTF-8 after --utf8 (before the command); CR, LF,
// backslash and other control bytes as \r, \n, \\, \xNN.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "win_probe_hook.h"

namespace {

const char kFormClass[] = "TolvaneForm1";  // the class Tolvane registers
const char kBoxClass[] = "#32770";
UINT outputCodePage = CP_ACP;  // of the texts printed

std::string FromWide(const std::wstring& wide) {
    const int size = WideCharToMultiByte(outputCodePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string text(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(outputCodePage, 0, wide.data(), static_cast<int>(wide.size()), &text[0], size, nullptr,
                        nullptr);
    return text;
}

std::string Escaped(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c == '\\') out += "\\\\";
        else if (c < 0x20 || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else out += static_cast<char>(c);
    }
    return out;
}

void Print(const char* key, const std::string& value) {
    std::printf("%s=%s\n", key, Escaped(value).c_str());
}
void Print(const char* key, long value) { std::printf("%s=%ld\n", key, value); }

std::string WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(window, &text[0], length + 1);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return FromWide(text);
}

std::string ClassOf(HWND window) {
    char name[256] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::vector<HWND> TopLevel(const char* className) {
    struct Search {
        const char* className;
        std::vector<HWND> found;
    } search{className, {}};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            if (_stricmp(ClassOf(window).c_str(), s->className) == 0) s->found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<HWND> Children(HWND parent) {
    std::vector<HWND> children;
    EnumChildWindows(
        parent,
        [](HWND window, LPARAM data) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    return children;
}

HWND ChildOfClass(HWND parent, const char* className) {
    for (HWND child : Children(parent))
        if (_stricmp(ClassOf(child).c_str(), className) == 0) return child;
    return nullptr;
}

HWND Form() {
    const std::vector<HWND> forms = TopLevel(kFormClass);
    return forms.empty() ? nullptr : forms.front();
}

DWORD ProcessOf(HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    return pid;
}

// Boxes titled `title`, or else those of Tolvane's process.
std::vector<HWND> Boxes(const char* title) {
    DWORD pid = 0;
    if (!title) {
        HWND form = Form();
        if (!form) return {};
        pid = ProcessOf(form);
    }
    std::vector<HWND> boxes;
    for (HWND box : TopLevel(kBoxClass)) {
        if (title ? WindowText(box) == title : ProcessOf(box) == pid) boxes.push_back(box);
    }
    return boxes;
}

// Through the wide message: Wine copies a cross-process LB_GETTEXT of the
// ANSI kind without converting it. The text is then taken back to the
// code page of the output (the system's, as the ANSI message would give it).
std::string RowText(HWND list, int row) {
    const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
    if (length == LB_ERR) return {};
    // Room to spare: the row may grow (to "Restarting ...") between the two
    // messages, and the answer is copied in at the length it has by then.
    std::wstring wide(static_cast<size_t>(length) + 1 + 1024, L'\0');
    const LRESULT got = SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&wide[0]));
    if (got == LB_ERR || got <= 0 || static_cast<size_t>(got) >= wide.size()) return {};
    wide.resize(static_cast<size_t>(got));
    return FromWide(wide);
}

// What only the window's own process can read (its font, its icons),
// read there by win_probe_hook.dll.
bool ReadInside(HWND window, WindowReading& out) {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dll(path, length);
    dll = dll.substr(0, dll.find_last_of('\\') + 1) + "win_probe_hook.dll";
    HMODULE module = LoadLibraryA(dll.c_str());
    auto proc = module ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(module, kProbeHookProc)))
                       : nullptr;
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(WindowReading),
                                        kProbeMapping);
    auto* reading = mapping ? static_cast<WindowReading*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(WindowReading)))
                            : nullptr;
    bool done = false;
    if (proc && reading) {
        const DWORD thread = GetWindowThreadProcessId(window, nullptr);
        if (HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, proc, module, thread)) {
            DWORD_PTR result = 0;
            SendMessageTimeoutA(window, RegisterWindowMessageA(kProbeReadMessage), reinterpret_cast<WPARAM>(window), 0,
                                SMTO_ABORTIFHUNG, 5000, &result);
            UnhookWindowsHookEx(hook);
            out = *reading;
            done = out.done != 0;
        }
    }
    if (reading) UnmapViewOfFile(reading);
    if (mapping) CloseHandle(mapping);
    if (!done) std::fprintf(stderr, "win_probe: could not read inside the window's process\n");
    return done;
}

std::string FontFace(const WindowReading& reading) {
    return reading.fontRead ? reading.font.lfFaceName : reading.hasFont ? "unreadable" : "none";
}

std::string SizeText(const SIZE& size) { return std::to_string(size.cx) + "x" + std::to_string(size.cy); }

bool Alive(DWORD pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pid);
    if (!process) return false;
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

// "left,top,width,height" of a control in its parent's client area.
std::string PlaceText(HWND control, HWND parent) {
    RECT box = {};
    GetWindowRect(control, &box);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&box), 2);
    return std::to_string(box.left) + "," + std::to_string(box.top) + "," + std::to_string(box.right - box.left) +
           "," + std::to_string(box.bottom - box.top);
}

int ReadForm() {
    HWND form = Form();
    Print("forms", static_cast<long>(TopLevel(kFormClass).size()));
    if (!form) return 1;
    Print("pid", static_cast<long>(ProcessOf(form)));
    Print("caption", WindowText(form));
    Print("visible", IsWindowVisible(form) ? 1 : 0);
    RECT client = {};
    GetClientRect(form, &client);
    Print("client", std::to_string(client.right) + "x" + std::to_string(client.bottom));
    Print("style", std::to_string(static_cast<unsigned long>(GetWindowLongA(form, GWL_STYLE))));
    Print("maximized", IsZoomed(form) ? 1 : 0);
    Print("minimized", IsIconic(form) ? 1 : 0);
    WindowReading formInside = {};
    ReadInside(form, formInside);
    Print("icon_big", SizeText(formInside.bigIcon));
    Print("icon_small", SizeText(formInside.smallIcon));

    if (HWND label = ChildOfClass(form, "Static")) {
        Print("label", WindowText(label));
        Print("label_rect", PlaceText(label, form));
        WindowReading inside = {};
        ReadInside(label, inside);
        Print("label_font", FontFace(inside));
        if (inside.fontRead) {
            Print("label_font_height", inside.font.lfHeight);
            Print("label_font_weight", inside.font.lfWeight);
            Print("label_font_charset", inside.font.lfCharSet);
            Print("label_font_italic", inside.font.lfItalic);
            Print("label_font_underline", inside.font.lfUnderline);
            Print("label_font_strikeout", inside.font.lfStrikeOut);
        }
    }
    if (HWND list = ChildOfClass(form, "ListBox")) {
        Print("list_rect", PlaceText(list, form));
        WindowReading inside = {};
        ReadInside(list, inside);
        Print("list_font", FontFace(inside));
        GUITHREADINFO thread = {};
        thread.cbSize = sizeof thread;
        const DWORD threadId = GetWindowThreadProcessId(form, nullptr);
        Print("list_focus", GetGUIThreadInfo(threadId, &thread) && thread.hwndFocus == list ? 1 : 0);
        const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
        Print("rows", static_cast<long>(count));
        for (int row = 0; row < count; ++row) Print(("row" + std::to_string(row)).c_str(), RowText(list, row));
    }
    return 0;
}

bool HasErrorIcon(HWND box) {
    for (HWND child : Children(box)) {
        if (_stricmp(ClassOf(child).c_str(), "Static") != 0) continue;
        const LONG style = GetWindowLongA(child, GWL_STYLE);
        if ((style & SS_TYPEMASK) == SS_ICON && IsWindowVisible(child) &&
            SendMessageA(child, STM_GETICON, 0, 0) != 0)
            return true;
    }
    return false;
}

int ReadBoxes(const char* title) {
    const std::vector<HWND> boxes = Boxes(title);
    Print("boxes", static_cast<long>(boxes.size()));
    int n = 0;
    for (HWND box : boxes) {
        const std::string prefix = "box" + std::to_string(n++) + "_";
        Print((prefix + "title").c_str(), WindowText(box));
        HWND text = GetDlgItem(box, 0xFFFF);  // the prompt's static
        Print((prefix + "text").c_str(), text ? WindowText(text) : std::string());
        Print((prefix + "icon").c_str(), HasErrorIcon(box) ? 1 : 0);
        Print((prefix + "ok").c_str(), GetDlgItem(box, IDOK) ? 1 : 0);
        Print((prefix + "pid").c_str(), static_cast<long>(ProcessOf(box)));
    }
    return boxes.empty() ? 1 : 0;
}

int PressOk(const char* title) {
    const std::vector<HWND> boxes = Boxes(title);
    if (boxes.empty()) {
        std::fprintf(stderr, "win_probe: no box to press OK on\n");
        return 1;
    }
    HWND button = GetDlgItem(boxes.front(), IDOK);
    PostMessageA(boxes.front(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    return 0;
}

bool Holds(const std::vector<std::string>& condition, const char* title) {
    const std::string& what = condition[0];
    if (what == "visible") {
        HWND form = Form();
        return form && IsWindowVisible(form);
    }
    if (what == "forms" && condition.size() == 2) {
        const std::vector<HWND> forms = TopLevel(kFormClass);
        return forms.size() >= std::strtoul(condition[1].c_str(), nullptr, 10) && !forms.empty() &&
               IsWindowVisible(forms.front());
    }
    if (what == "no-form") return Form() == nullptr;
    if (what == "box") {
        // Shown: a box exists before its text is set, and shows after.
        for (HWND box : Boxes(title))
            if (IsWindowVisible(box)) return true;
        return false;
    }
    if (what == "window" && condition.size() == 2) return FindWindowA(nullptr, condition[1].c_str()) != nullptr;
    if (what == "exited" && condition.size() == 2) return !Alive(std::strtoul(condition[1].c_str(), nullptr, 10));
    if (what == "row" && condition.size() == 3) {
        HWND form = Form();
        HWND list = form ? ChildOfClass(form, "ListBox") : nullptr;
        return list && RowText(list, std::atoi(condition[1].c_str())) == condition[2];
    }
    std::fprintf(stderr, "win_probe: unknown condition %s\n", what.c_str());
    std::exit(2);
}

#pragma pack(push, 2)
struct IconGroupEntry {  // GRPICONDIRENTRY
    BYTE width, height, colorCount, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
struct IconGroup {  // GRPICONDIR
    WORD reserved, type, count;
    IconGroupEntry entries[1];
};
#pragma pack(pop)

int ReadResources(const std::string& exe) {
    HMODULE module = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) {
        std::fprintf(stderr, "win_probe: cannot load %s\n", exe.c_str());
        return 1;
    }
    std::string images;
    if (HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), reinterpret_cast<LPCSTR>(RT_GROUP_ICON))) {
        const auto* group = static_cast<const IconGroup*>(LockResource(LoadResource(module, found)));
        for (WORD i = 0; group && i < group->count; ++i) {
            const IconGroupEntry& entry = group->entries[i];
            if (!images.empty()) images += ",";
            images += std::to_string(entry.width ? entry.width : 256) + "x" +
                      std::to_string(entry.height ? entry.height : 256) + "x" + std::to_string(entry.bitCount);
        }
    }
    Print("icon1", images);
    FreeLibrary(module);

    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(exe.c_str(), &ignored);
    std::vector<char> info(size ? size : 1);
    if (size && GetFileVersionInfoA(exe.c_str(), 0, size, info.data())) {
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        if (VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length) && fixed)
            Print("file_version_number", std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                                             std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                                             std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." +
                                             std::to_string(LOWORD(fixed->dwFileVersionLS)));
        for (const char* key : {"FileVersion", "ProductVersion", "ProductName", "OriginalFilename", "FileDescription"}) {
            char* text = nullptr;
            const std::string query = std::string("\\StringFileInfo\\040904E4\\") + key;
            if (VerQueryValueA(info.data(), query.c_str(), reinterpret_cast<void**>(&text), &length) && text)
                Print(key, text);
        }
    }
    return 0;
}

int Usage() {
    std::fprintf(stderr, "usage: win_probe [--utf8] [--title T] form | boxes | ok | close | close-window CAPTION | alive PID | "
                         "kill PID | env | wait SECONDS CONDITION...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    _setmode(_fileno(stdout), _O_BINARY);  // the bytes as they are, LF line ends
    SetProcessDPIAware();                   // sizes in real pixels, unscaled
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--utf8") {
        outputCodePage = CP_UTF8;
        args.erase(args.begin());
        ++argv;
    }
    const char* title = nullptr;
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--title") {
            title = argv[i + 2];
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
            break;
        }
    }
    if (args.empty()) return Usage();
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i].size() < 2 || args[i][0] != '@') continue;
        std::FILE* file = std::fopen(args[i].c_str() + 1, "rb");
        if (!file) {
            std::fprintf(stderr, "win_probe: cannot read %s\n", args[i].c_str() + 1);
            return 2;
        }
        std::string bytes;
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
        std::fclose(file);
        args[i] = bytes;
    }
    const std::string& command = args[0];

    if (command == "form") return ReadForm();
    if (command == "boxes") return ReadBoxes(title);
    if (command == "ok") return PressOk(title);
    if (command == "close") {
        HWND form = Form();
        return form && PostMessageA(form, WM_CLOSE, 0, 0) ? 0 : 1;
    }
    if (command == "close-window" && args.size() == 2) {
        HWND window = FindWindowA(nullptr, args[1].c_str());
        return window && PostMessageA(window, WM_CLOSE, 0, 0) ? 0 : 1;
    }
    if (command == "alive" && args.size() == 2) return Alive(std::strtoul(args[1].c_str(), nullptr, 10)) ? 0 : 1;
    if (command == "kill" && (args.size() == 2 || args.size() == 3)) {
        HANDLE process = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                     std::strtoul(args[1].c_str(), nullptr, 10));
        bool ours = process != nullptr;
        if (ours && args.size() == 3) {
            // Ids are reused: make sure it is still the program meant.
            char image[MAX_PATH] = "";
            DWORD size = MAX_PATH;
            QueryFullProcessImageNameA(process, 0, image, &size);
            const char* name = std::strrchr(image, '\\');
            ours = _stricmp(name ? name + 1 : image, args[2].c_str()) == 0;
        }
        const bool ended = ours && TerminateProcess(process, 1);
        if (process) CloseHandle(process);
        return ended ? 0 : 1;
    }
    if (command == "env") {
        Print("acp", static_cast<long>(GetACP()));
        HDC screen = GetDC(nullptr);
        Print("dpi", GetDeviceCaps(screen, LOGPIXELSY));
        ReleaseDC(nullptr, screen);
        return 0;
    }
    if (command == "resources" && args.size() == 2) return ReadResources(args[1]);
    if (command == "wait" && args.size() >= 3) {
        const DWORD limit = static_cast<DWORD>(std::atof(args[1].c_str()) * 1000);
        const std::vector<std::string> condition(args.begin() + 2, args.end());
        const DWORD start = GetTickCount();
        for (;;) {
            if (Holds(condition, title)) return 0;
            if (GetTickCount() - start >= limit) break;
            Sleep(10);
        }
        std::fprintf(stderr, "win_probe: timed out after %s s waiting for %s\n", args[1].c_str(),
                     condition[0].c_str());
        return 1;
    }
    return Usage();
}
