#pragma once
// A scripted desktop for the tests: window captions that come and go,
// programs that open their window after some lookups (or never, or cannot
// start), in-memory files, a settable clock that fires Timer1, and a
// journal of every call the program makes, in order.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/host.h"
#include "runtime/runtime.h"

// It plays every role of the platform (host/host.h) and runs the program's
// runtime on them, as each program's main does.
class FakeHost : public FormWindow,
                 public ListRows,
                 public Desktop,
                 public Processes,
                 public FileSystem,
                 public Clock {
public:
    // Its text files keep a LF alone in the line, as on Windows, unless told.
    explicit FakeHost(LoneLineFeed loneLineFeed = LoneLineFeed::StaysInLine);

    // --- Scripting the desktop ---
    // Captions of top-level windows; looked up whole, case ignored by the
    // program's one case rule (text/caption_key.h).
    struct CaseLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    std::multiset<std::string, CaseLess> windows;
    // Captions that the desktop cannot tell about (a source of windows that
    // is not current): looked up as Unknown while no window has them.
    std::set<std::string, CaseLess> undecided;
    struct Launch {
        std::string caption;   // the window the program opens ...
        int afterLookups = 0;  // ... once this many more lookups have been made
        bool never = false;    // or never
    };
    std::map<std::string, Launch> programs;  // by command line; others open nothing
    std::set<std::string> unstartable;       // command lines that fail to start
    std::vector<std::string> started;        // command lines started, in order
    long long startCount = 0;

    // --- Scripting how started processes end ---
    // Processes of other command lines run until the test ends. The end is
    // seen `afterLookups` lookups after the start; the clock from then on
    // tells how long ago it was.
    struct Ending {
        int afterLookups = 0;
        ProcessEnd::Kind kind = ProcessEnd::Kind::Exited;
        uint32_t number = 0;  // exit code or signal
    };
    std::map<std::string, Ending> endings;  // by command line

    // Run at every PumpEvents, with the number of that pump (1 for the first).
    std::function<void(int)> onPump;
    // Run when a file is opened (after the checks that may fail it).
    std::function<void(const std::string&)> onOpenFile;
    // Run while a message box is open.
    std::function<void()> whileBoxOpen;
    // What the user does while the event loop of Runtime::Run runs; the loop
    // returns when it has returned.
    std::function<void()> whileLoopRuns;

    // --- Files ---
    std::map<std::string, std::string> files;  // path -> bytes
    std::set<std::string> directories;         // paths that are directories
    bool diskFull = false;
    size_t readChunk = 1 << 20;  // most bytes one Read returns
    std::string Path(const std::string& name) const { return "C:\\Tolvane\\" + name; }
    std::string& Settings() { return files[Path("tolvane.ini")]; }
    std::vector<std::string> LogLines() const;     // whole lines, CR LF removed
    std::vector<std::string> LogMessages() const;  // the text after "hh:mm.ss -> "

    // --- Clock and Timer1 ---
    long long clockMs = 0;  // since local midnight
    int timerInterval = 0;  // Timer1's period; 0 when stopped
    long long timerDueAt = 0;
    void SetClock(int hour, int minute, int second);
    // Moves the clock; a tick that falls due is delivered at the next pump,
    // or at once by RunIdle, as an idle event loop would.
    void AdvanceClock(long long ms);
    void RunIdle(long long ms);

    // --- What the program did ---
    std::vector<std::string> journal;
    bool recordJournal = true;  // off for long runs
    void Record(std::string entry);
    struct Box {
        std::string prompt;
        int style;
        std::string title;
    };
    std::vector<Box> boxes;
    std::vector<std::string> rows;
    int pumps = 0, lookups = 0, waits = 0;
    // The scripted desktop changes only at its polls (programs' windows
    // come after a number of lookups): a wait ends as if an event came
    // this long into it, or at its end if that comes first.
    static constexpr int kNewsAfterMs = 25;
    // More waits than this are a wait that never ends: WaitForEvents throws
    // (the runtime shows it as an uncaught error and ends the program), so
    // that the test fails at once instead of hanging. Long runs raise it.
    long long stuckAfterWaits = 100000;
    bool created = false, shown = false, ended = false;
    std::vector<std::string> Journal(const std::string& prefix) const;  // entries that start with it

    // --- Driving the program, as the real hosts do ---
    // Runtime::Start: creates Form1 with its timer, delivers the load, shows
    // the window.
    void Start(FormEvents& form);
    // The user closes the window.
    void Close();

    // The runtime over these roles, as a program's main makes it.
    Runtime& Program() { return program_; }
    Host& Platform() { return platform_; }
    size_t longestCaption = 0;  // as the desktop was told

    // --- The roles ---
    void CreateForm(WindowEvents& events) override;
    void ShowForm() override;
    void HideForm() override;
    void RunEventLoop() override;
    void StopEventLoop() override;
    void ShowMessageBox(const std::string& prompt, int style, const std::string& title) override;
    Presence FindWindowA(const char* className, const std::string& windowName) override;
    std::unique_ptr<StartedProgram> StartProgram(const std::string& commandLine, int showState) override;
    void PumpEvents() override;
    void WaitForEvents(int milliseconds) override;
    void SetLongestCaption(size_t characters) override { longestCaption = characters; }
    void SetTimerInterval(int milliseconds) override;
    [[noreturn]] void EndProgram() override;
    std::string AppDirectory() override { return "C:\\Tolvane"; }
    std::string PathSeparator() override { return "\\"; }
    LocalTime CurrentTime() override;
    std::unique_ptr<RawFile> OpenFile(const std::string& path, OpenMode mode) override;
    void ClearRows() override;
    void AppendRow(const std::string& text) override;
    void SetRowText(int16_t row, const std::string& text) override;
    void Redraw() override;

    // Makes every later call of the named operation fail ("OpenFile" with a
    // path after a space fails only for that path).
    std::set<std::string> failing;

private:
    void DeliverDueTick();
    struct Pending {
        std::string caption;
        int lookupsLeft;
    };
    std::vector<Pending> pending_;
    bool tickDue_ = false;
    WindowEvents* events_ = nullptr;
    Host platform_{*this, *this, *this, *this, *this, *this};
    Runtime program_;

    class Process;  // what StartProgram returns
    struct ProcessState {
        std::string commandLine;
        Ending ending;
        int lookupsLeft = 0;
        bool ended = false;
        long long endedAt = 0;  // clockMs
    };
    std::vector<std::shared_ptr<ProcessState>> ending_;  // started, to end as scripted
    void EndProcesses();  // at each lookup
};
