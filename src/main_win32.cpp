// tolvane.exe: Form1 on the Windows host.
#include "app/form1.h"
#include "platform/win32/win32_host.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    Win32Host host(instance);
    Form1 form(host);
    return host.Program().Run(form);
}
