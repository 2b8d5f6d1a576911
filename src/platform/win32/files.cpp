// Files, the executable's directory and the clock.
#include "platform/win32/seam_text.h"
#include "platform/win32/seam_text_input.h"
#include "platform/win32/system_error.h"
#include "platform/win32/win32_host.h"

namespace {

// Windows puts each write to a handle opened for appending only at the end
// of the file as one piece. Wine finds the end and then writes there: two
// steps that another copy of the program can come between, overwriting the
// start of its line. Holding this lock around the write keeps the copies
// apart there too. It lies far beyond the end of any log, so it never
// stands in the way of someone reading the file. Where the file system has
// no locks, the write goes ahead without one.
class AppendLock {
public:
    explicit AppendLock(HANDLE handle) : handle_(handle) {
        place_.OffsetHigh = 0x7FFFFFFF;
        locked_ = LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &place_) != FALSE;
    }
    ~AppendLock() {
        if (locked_) UnlockFileEx(handle_, 0, 1, 0, &place_);
    }
    AppendLock(const AppendLock&) = delete;
    AppendLock& operator=(const AppendLock&) = delete;

private:
    HANDLE handle_;
    OVERLAPPED place_ = {};
    bool locked_ = false;
};

class Win32File : public RawFile {
public:
    Win32File(HANDLE handle, std::string path) : handle_(handle), path_(std::move(path)) {}
    ~Win32File() override { CloseHandle(handle_); }
    Win32File(const Win32File&) = delete;
    Win32File& operator=(const Win32File&) = delete;

    size_t Read(char* buffer, size_t size) override {
        const DWORD wanted = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD got = 0;
        if (!ReadFile(handle_, buffer, wanted, &got, nullptr)) {
            const DWORD code = GetLastError();
            throw SystemError(FileErrorNumber(code, kErrorDeviceIo), "Cannot read " + path_, code, path_);
        }
        return got;
    }

    // One WriteFile for the whole line, so that lines of two copies of the
    // program never mix. What is written is in the system code page, as
    // every reader of such a file expects.
    void Write(const std::string& text) override {
        const std::string bytes = SeamToCodePage(text);
        if (bytes.size() > MAXDWORD)
            throw HostError(kErrorDeviceIo, "Cannot write to " + path_ + ": the text is too long");
        AppendLock lock(handle_);
        LARGE_INTEGER before;
        const bool sized = GetFileSizeEx(handle_, &before) != FALSE;
        DWORD written = 0;
        if (!WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
            const DWORD code = GetLastError();
            if (sized) CutOffPiece(before, bytes.size());
            throw SystemError(FileErrorNumber(code, kErrorDeviceIo), "Cannot write to " + path_, code, path_);
        }
        if (written == bytes.size()) return;
        if (sized) CutOffPiece(before, bytes.size());
        throw HostError(kErrorDiskFull, "Cannot write to " + path_ + ": only " + std::to_string(written) + " of " +
                                            std::to_string(bytes.size()) + " bytes written");
    }

private:
    // A line cut short (a full disk) is taken off again, so that the file
    // holds whole lines only and the next line starts on a line of its own:
    // the file is put back to its size before the line, under the lock that
    // keeps other copies of the program out. The handle appends only, so
    // the cut is made through a second one.
    void CutOffPiece(LARGE_INTEGER before, size_t lineSize) {
        LARGE_INTEGER now;
        if (!GetFileSizeEx(handle_, &now) || now.QuadPart <= before.QuadPart ||
            now.QuadPart > before.QuadPart + static_cast<LONGLONG>(lineSize))
            return;
        HANDLE cutter = CreateFileW(SeamToWide(path_).c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (cutter == INVALID_HANDLE_VALUE) return;
        if (SetFilePointerEx(cutter, before, nullptr, FILE_BEGIN)) SetEndOfFile(cutter);
        CloseHandle(cutter);
    }

    HANDLE handle_;
    std::string path_;
};

// A file read is the settings file: only a file on a disk is one. A pipe or
// a device (under Wine, a FIFO or /dev/zero of the system below) could hold
// the start or never end.
[[noreturn]] void RefuseNonRegularFile(const std::string& path, const char* what) {
    throw HostError(kErrorPathAccess, "Not a regular file: " + path + " is a " + what);
}

void RefuseNonDiskFile(HANDLE handle, const std::string& path) {
    const DWORD type = GetFileType(handle);
    if (type == FILE_TYPE_PIPE) RefuseNonRegularFile(path, "pipe");
    if (type != FILE_TYPE_DISK) RefuseNonRegularFile(path, "device");
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(handle, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        RefuseNonRegularFile(path, "folder");
}

// A folder does not open as a file; said as what it is.
void RefuseFolder(const std::wstring& path, const std::string& shown) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        RefuseNonRegularFile(shown, "folder");
}

}  // namespace

std::unique_ptr<RawFile> Win32Host::OpenFile(const std::string& path, OpenMode mode) {
    // Shared for everything, so that another copy of the program, or someone
    // reading the log, never makes an open fail.
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const bool input = mode == OpenMode::Input;
    const std::wstring widePath = SeamToWide(path);
    // Appending, the file's size is read too: a line cut short is taken off.
    const DWORD access = input ? GENERIC_READ : (FILE_APPEND_DATA | FILE_READ_ATTRIBUTES);
    HANDLE handle = CreateFileW(widePath.c_str(), access, share, nullptr,
                                input ? OPEN_EXISTING : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        const int number = FileErrorNumber(code, kErrorPathAccess);
        if (number == kErrorFileNotFound) throw HostError(number, "File not found: " + path);
        if (input) RefuseFolder(widePath, path);
        throw SystemError(number, "Cannot open " + path + (input ? " for reading" : " for appending"),
                          code, path);
    }
    auto file = std::make_unique<Win32File>(handle, path);
    if (!input) return file;
    RefuseNonDiskFile(handle, path);
    return std::make_unique<SeamTextInput>(std::move(file));
}

std::string Win32Host::AppDirectory() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0) {
            const DWORD code = GetLastError();
            throw SystemError(kErrorPathAccess, "Cannot find the program's own file", code);
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        if (path.size() >= 32768)
            throw HostError(kErrorPathAccess, "Cannot find the program's own file: the path is too long");
        path.resize(path.size() * 2);
    }
    const size_t separator = path.find_last_of(L'\\');
    return separator == std::wstring::npos ? std::string() : WideToSeam(path.substr(0, separator));
}

std::string Win32Host::PathSeparator() { return "\\"; }

LocalTime Win32Host::CurrentTime() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    LocalTime time;
    time.year = now.wYear;
    time.month = now.wMonth;
    time.day = now.wDay;
    time.hour = now.wHour;
    time.minute = now.wMinute;
    time.second = now.wSecond;
    return time;
}
