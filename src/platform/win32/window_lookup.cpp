// The seam's window lookup, answered by the host's TitleLookup.
#include "platform/win32/seam_text.h"
#include "platform/win32/win32_host.h"

void Win32Host::WatchDesktop() { lookup_.WatchDesktop(); }

uint32_t Win32Host::FindWindowA(const char* className, const std::string& windowName) {
    const HWND window = className == nullptr
                            ? lookup_.Find(windowName)
                            : ::FindWindowW(SeamToWide(className).c_str(), SeamToWide(windowName).c_str());
    // Callers test the handle only against 0, so a handle whose low half
    // happens to be 0 must still read as found.
    const auto bits = reinterpret_cast<uintptr_t>(window);
    const auto handle = static_cast<uint32_t>(bits);
    return bits != 0 && handle == 0 ? 1u : handle;
}
