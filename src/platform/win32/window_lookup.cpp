// The seam's window lookup, answered by the host's TitleLookup.
#include "platform/win32/seam_text.h"
#include "platform/win32/win32_host.h"

void Win32Host::WatchDesktop() { lookup_.WatchDesktop(); }

Presence Win32Host::FindWindowA(const char* className, const std::string& windowName) {
    const bool found = className == nullptr
                           ? lookup_.Find(windowName)
                           : ::FindWindowW(SeamToWide(className).c_str(), SeamToWide(windowName).c_str()) != nullptr;
    return found ? Presence::Present : Presence::Absent;
}
