#pragma once
// The Windows host: Form1 as a Win32 window with a list box, a static label
// and a timer, and the file, process and clock services of Windows.
//
// Text crosses the seam as UTF-8. The host uses the wide ("W") functions
// throughout and converts at its edges, all in seam_text.h.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "runtime/runtime.h"
#include "platform/win32/title_lookup.h"

class Win32Host : public Host {
public:
    explicit Win32Host(HINSTANCE instance) : instance_(instance) {}
    Win32Host(const Win32Host&) = delete;
    Win32Host& operator=(const Win32Host&) = delete;

    // --- Form1 (window.cpp) ---
    Runtime& Program() override { return program_; }
    void CreateForm() override;
    void ShowForm() override;
    void HideForm() override;
    void RunEventLoop() override;
    void StopEventLoop() override;
    void ShowMessageBox(const std::string& prompt, int style, const std::string& title) override;

    // --- The desktop (window_lookup.cpp, process_start.cpp) ---
    // Answered by lookup_ (title_lookup.h).
    Presence FindWindowA(const char* className, const std::string& windowName) override;
    std::unique_ptr<StartedProgram> StartProgram(const std::string& commandLine, int showState) override;
    [[noreturn]] void EndProgram() override;

    // --- Events (window.cpp) ---
    void PumpEvents() override;
    void WaitForEvents(int milliseconds) override;
    void SetTimerInterval(int milliseconds) override;

    // --- Files and clock (files.cpp) ---
    std::string AppDirectory() override;
    std::string PathSeparator() override;
    LocalTime CurrentTime() override;
    std::unique_ptr<RawFile> OpenFile(const std::string& path, OpenMode mode) override;

    // --- List1 (list_rows.cpp) ---
    void ClearRows() override;
    void AppendRow(const std::string& text) override;
    void SetRowText(int16_t row, const std::string& text) override;
    void Redraw() override;

    static constexpr const wchar_t* kWindowClass = L"TolvaneForm1";

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HICON LoadIconImage(int widthMetric, int heightMetric) const;  // of icon 1
    void RegisterFormClass();
    void Dispatch(MSG& message);
    void ResumeListRedraw();
    void WatchDesktop();

    HINSTANCE instance_;
    // Windows text files keep a LF alone in the line.
    Runtime program_{*this, LoneLineFeed::StaysInLine};
    HWND form_ = nullptr;
    HWND list1_ = nullptr;
    HWND label1_ = nullptr;
    HFONT label1Font_ = nullptr;
    bool listRedrawOff_ = false;  // rows are being loaded into the hidden list

    TitleLookup lookup_;

    // Handles of started processes whose end also ends WaitForEvents
    // (started_process.h).
    std::vector<HANDLE> processEnds_;
};
