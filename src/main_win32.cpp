// tolvane.exe: Form1 on the Windows platform, run by the program's runtime.
#include "app/form1.h"
#include "platform/win32/win32_host.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    Win32Host host(instance);
    // Windows text files keep a LF alone in the line.
    Runtime program(host.Roles(), LoneLineFeed::StaysInLine);
    Form1 form(program);
    return program.Run(form);
}
