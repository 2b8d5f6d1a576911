#pragma once
// The settings files that the loader's benchmarks load.
#include <string>

// `lines` lines: a title line and a program line per entry, capped at the
// 32767 entries that a file may hold.
inline std::string SettingsText(int lines) {
    std::string file;
    int titles = 0;
    for (int i = 0; i < lines; ++i) {
        if (i % 2 == 0 && titles < 32767) {
            file += "TITLE=Report Viewer " + std::to_string(++titles) + "\r\n";
        } else {
            file += "PROGRAM=C:\\Tools\\viewer.exe /auto /station=" + std::to_string(i) + "\r\n";
        }
    }
    return file;
}
