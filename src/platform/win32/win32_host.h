#pragma once
// The Windows platform: every role of host/host.h, each in a file of its
// own — Form1 as a Win32 window with a list box, a static label and a timer
// (window.cpp), its rows (list_rows.cpp), the desktop (window_lookup.cpp),
// processes (process_start.cpp), files and the clock (files.cpp).
//
// Text crosses the seam as UTF-8. The host uses the wide ("W") functions
// throughout and converts at its edges, all in seam_text.h.
#include "platform/win32/windows_api.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "platform/win32/title_lookup.h"

class Win32Host : public FormWindow,
                  public ListRows,
                  public Desktop,
                  public Processes,
                  public FileSystem,
                  public Clock {
public:
    explicit Win32Host(HINSTANCE instance) : instance_(instance) {}
    Win32Host(const Win32Host&) = delete;
    Win32Host& operator=(const Win32Host&) = delete;

    Host& Roles() { return roles_; }

    // --- Form1 (window.cpp) ---
    void CreateForm(WindowEvents& events) override;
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
    Host roles_{*this, *this, *this, *this, *this, *this};
    WindowEvents* events_ = nullptr;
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
