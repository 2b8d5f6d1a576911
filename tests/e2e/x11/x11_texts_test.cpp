// What the X11 host shows of a text, on Xvfb (1280 × 1024): every box and
// the notice show their text whole, "@" and all, and fit on the screen
// with their OK button; a row of a few hundred KiB is drawn cut and ends
// nothing. A label's text is read back as FLTK measures it: a symbol that
// FLTK found in it would add its width, and an "@" that ends FLTK's text
// would take lines and width away.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/form1.h"
#include "platform/gnome/gnome_session.h"
#include "platform/wayland/wayland_desktop.h"
#include "platform/fltk/fltk_form.h"
#include "platform/fltk/fltk_text.h"
#include "platform/linux/linux_platform.h"
#include "platform/fltk/notice_window.h"
#include "text/row_text.h"
// Last: Xlib's macros would clash with gtest's names.
#include <FL/fl_draw.H>
#include <FL/x.H>

namespace {

const std::string kCutMark = "\u2026";

class FolderFiles : public PosixFileSystem {
public:
    std::string folder;
    std::string AppDirectory() override { return folder; }
};

// Form1's window on X11, whose end comes back to the test as ProgramEnded.
class WindowEndingInTheTest : public FormWindow {
public:
    explicit WindowEndingInTheTest(X11FormWindow& window) : window_(window) {}
    void CreateForm(WindowEvents& events) override { window_.CreateForm(events); }
    void ShowForm() override { window_.ShowForm(); }
    void HideForm() override { window_.HideForm(); }
    void RunEventLoop() override { window_.RunEventLoop(); }
    void StopEventLoop() override { window_.StopEventLoop(); }
    void PumpEvents() override { window_.PumpEvents(); }
    void SetTimerInterval(int milliseconds) override { window_.SetTimerInterval(milliseconds); }
    void ShowMessageBox(const std::string& prompt, int style, const std::string& title) override {
        window_.ShowMessageBox(prompt, style, title);
    }
    [[noreturn]] void EndProgram() override { throw ProgramEnded{}; }

private:
    X11FormWindow& window_;
};

// A window of text as it stands on the screen.
struct ShownWindow {
    bool found = false;
    int x = 0, y = 0, w = 0, h = 0;   // the window, on the screen
    int okRight = 0, okBottom = 0;    // its OK button's far corner, on the screen
    std::string title;                // the window's caption
    std::string label;                // the text's label, as FLTK has it
    int labelWidth = 0, labelHeight = 0;  // as FLTK measures it, symbols and all
    int textWidth = 0, textHeight = 0;    // its lines' own width and height, "@" as a character
    int boxWidth = 0, boxHeight = 0;      // of the widget that draws it
};

// A label's text: "@@" is one "@" in a label.
std::string LabelText(const std::string& label) {
    std::string text;
    for (size_t i = 0; i < label.size(); ++i) {
        text += label[i];
        if (label[i] == '@' && i + 1 < label.size() && label[i + 1] == '@') ++i;
    }
    return text;
}

ShownWindow Look(Fl_Window& window) {
    ShownWindow shown;
    shown.found = true;
    shown.x = window.x(), shown.y = window.y(), shown.w = window.w(), shown.h = window.h();
    shown.title = window.label() ? window.label() : "";
    Fl_Widget* text = nullptr;
    for (int i = 0; i < window.children(); ++i) {
        Fl_Widget* child = window.child(i);
        if (!child->visible() || !child->label()) continue;
        if (dynamic_cast<Fl_Button*>(child)) {
            shown.okRight = window.x() + child->x() + child->w();
            shown.okBottom = window.y() + child->y() + child->h();
        } else if (!text || std::strlen(child->label()) > std::strlen(text->label())) {
            text = child;
        }
    }
    if (!text) return shown;
    shown.label = text->label();
    shown.boxWidth = text->w(), shown.boxHeight = text->h();
    fl_font(text->labelfont(), text->labelsize());
    fl_measure(shown.label.c_str(), shown.labelWidth, shown.labelHeight);
    const std::string lines = LabelText(shown.label);
    // As FLTK counts lines: a line end at the end starts none.
    for (size_t start = 0, end; start < lines.size() || start == 0; start = end + 1) {
        end = std::min(lines.find('\n', start), lines.size());
        const std::string line = lines.substr(start, end - start);
        shown.textWidth = std::max(shown.textWidth, static_cast<int>(std::ceil(fl_width(line.c_str()))));
        shown.textHeight += fl_height();
    }
    return shown;
}

// Whether `shown` is `text` broken into lines: at a space, which goes, or
// between two characters of a word; `mayBeCut`: or the start of it, ending
// with the cut mark.
bool IsWrapped(const std::string& shown, const std::string& text, bool mayBeCut) {
    size_t i = 0, j = 0;
    while (i < text.size() && j < shown.size()) {
        if (text[i] == shown[j]) ++i, ++j;
        else if (shown[j] == '\n' && text[i] == ' ') ++i, ++j;
        else if (shown[j] == '\n') ++j;
        else if (mayBeCut && shown.compare(j, std::string::npos, kCutMark) == 0) return true;
        else return false;
    }
    return i == text.size() && j == shown.size();
}

void ExpectWhole(const ShownWindow& shown, const std::string& text, bool mayBeCut, const std::string& what) {
    ASSERT_TRUE(shown.found) << what << ": not shown";
    EXPECT_TRUE(IsWrapped(LabelText(shown.label), text, mayBeCut)) << what << " shows:\n" << shown.label.substr(0, 2000);
    EXPECT_EQ(shown.labelWidth, shown.textWidth) << what << ": FLTK draws a symbol in " << shown.label;
    EXPECT_EQ(shown.labelHeight, shown.textHeight) << what << ": FLTK ends the text early in " << shown.label;
    EXPECT_LE(shown.labelWidth, shown.boxWidth) << what;
    EXPECT_LE(shown.labelHeight, shown.boxHeight) << what;
}

void ExpectOnScreen(const ShownWindow& shown, const std::string& what) {
    int x, y, w, h;
    Fl::screen_work_area(x, y, w, h);
    EXPECT_EQ(w, 1280) << "the test's screen";
    EXPECT_GE(shown.x, x) << what;
    EXPECT_GE(shown.y, y) << what;
    EXPECT_LE(shown.x + shown.w, x + w) << what << " is " << shown.w << " px wide";
    EXPECT_LE(shown.y + shown.h, y + h) << what << " is " << shown.h << " px high";
    EXPECT_GT(shown.okRight, 0) << what << ": no OK button";
    EXPECT_LE(shown.okRight, x + w) << what;
    EXPECT_LE(shown.okBottom, y + h) << what;
}

// Once the box is up.
void LookAtTheBoxAndCloseIt(void* shown) {
    Fl_Window* box = Fl::modal();
    if (!box) return Fl::repeat_timeout(0.01, LookAtTheBoxAndCloseIt, shown);
    *static_cast<ShownWindow*>(shown) = Look(*box);
    box->hide();
}

Fl_Window* NoticeWindow() {
    for (Fl_Window* window = Fl::first_window(); window; window = Fl::next_window(window))
        if (window->xclass() && std::string(window->xclass()) == "tolvane-notice") return window;
    return nullptr;
}

class X11TextsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { platform_ = std::make_unique<LinuxPlatform>(); }
    static void TearDownTestSuite() { platform_.reset(); }

    void SetUp() override {
        char pattern[] = "/tmp/tolvane-texts-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        top_ = pattern;
    }
    void TearDown() override {
        if (platform_->window.FormCreated()) platform_->window.Form().Window().hide();
        std::system(("rm -rf '" + top_ + "'").c_str());
    }

    // Starts Form1 from `settings` in `folder` (below the test's own),
    // which ends in a box: what the box showed, and its prompt as Tolvane
    // said it on stderr.
    ShownWindow BoxOfSettings(const std::string& folder, const std::string& settings, mode_t mode,
                              std::string& prompt) {
        FolderFiles files;
        files.folder = top_ + "/" + folder;
        EXPECT_EQ(mkdir(files.folder.c_str(), 0700), 0) << files.folder;
        const std::string path = files.folder + "/tolvane.ini";
        std::ofstream(path, std::ios::binary) << settings;
        chmod(path.c_str(), mode);

        WindowEndingInTheTest window(platform_->window);
        Host roles{window, platform_->window, platform_->desktop, platform_->processes, files, platform_->clock};
        Runtime program{roles, LoneLineFeed::EndsLine};
        Form1 form(program);
        ShownWindow box;
        Fl::add_timeout(0, LookAtTheBoxAndCloseIt, &box);
        testing::internal::CaptureStderr();
        EXPECT_THROW(program.Start(form), ProgramEnded);
        const std::string said = testing::internal::GetCapturedStderr();
        // "Tolvane: TITLE: PROMPT", the title left out when it is Tolvane's.
        std::string start = "Tolvane: ";
        if (box.title != "Tolvane") start += box.title + ": ";
        EXPECT_EQ(said.compare(0, start.size(), start), 0) << said.substr(0, 200);
        EXPECT_EQ(said.back(), '\n');
        prompt = said.substr(start.size(), said.size() - start.size() - 1);
        // A box shows a CR LF line end as one line break.
        for (size_t crlf; (crlf = prompt.find("\r\n")) != std::string::npos;) prompt.erase(crlf, 1);
        return box;
    }

    static std::unique_ptr<LinuxPlatform> platform_;
    std::string top_;
};

std::unique_ptr<LinuxPlatform> X11TextsTest::platform_;

TEST_F(X11TextsTest, ALabelIsDrawnAsItsTextWhateverItHolds) {
    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
    for (const char* text : {"plain", "@", "@@", "@.x", "@.", "@b bold", "@C1 red", "x@", "a @ b", "end @",
                             "desk@site.example", "two@@one", "@->", "x @square"}) {
        const std::string label = FltkLiteral(text, FltkPlace::Label);
        EXPECT_EQ(LabelText(label), text);
        int width = 0, height = 0;
        fl_measure(label.c_str(), width, height);
        EXPECT_EQ(width, static_cast<int>(std::ceil(fl_width(text)))) << text << ": a symbol, or text dropped";
        EXPECT_EQ(height, fl_height()) << text;
    }
}

TEST_F(X11TextsTest, EveryBoxShowsItsWholeTextLiterallyAndFitsOnTheScreen) {
    const std::string huge(300 * 1024, 'x');
    const struct {
        const char* what;
        std::string folder;  // below the test's own
        std::string settings;
        mode_t mode;
        bool mayBeCut;
        const char* prompted;  // a part of the prompt: the box is the one meant
    } cases[] = {
        {"an unknown line with \"@\"", "at", "TITLE=x\r\nalert=desk@site.example\r\n", 0600, false,
         "alert=desk@site.example"},
        {"an unknown line of \"@\" formats", "formats", "@b@C1 @@ @. end @\r\n", 0600, false, "@b@C1 @@ @. end @"},
        // The longest box: settings that every user may change (a group of the
        // owner's own may write), and the fix, in a folder whose name has no
        // space to break at.
        {"settings that others can change", "a-folder-with-a-long-name-" + std::string(150, 'n'), "TITLE=x\r\n",
         0646, false, "Others can change"},
        // Taller than the screen: the box shows what fits, and says so.
        {"an unknown line of 300 KiB", "huge", "TITLE=x\r\n" + huge + "\r\n", 0600, true, "Unknown line"},
    };
    for (const auto& c : cases) {
        std::string prompt;
        const ShownWindow box = BoxOfSettings(c.folder, c.settings, c.mode, prompt);
        ASSERT_NE(prompt.find(c.prompted), std::string::npos) << c.what << ": " << prompt.substr(0, 200);
        EXPECT_EQ(box.title, prompt.find("Unknown line") == 0 ? "ERROR!" : "Tolvane") << c.what;
        ExpectWhole(box, prompt, c.mayBeCut, c.what);
        ExpectOnScreen(box, c.what);
        if (c.mayBeCut) {
            EXPECT_NE(box.label.find(kCutMark), std::string::npos) << c.what;
        }
    }
}

TEST_F(X11TextsTest, TheNoticesShowTheirWholeTextLiterallyAndFitOnTheScreen) {
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"GNOME without the extension", ExtensionNotice(ExtensionState::NotInstalled)},
        {"GNOME, the extension not loaded", ExtensionNotice(ExtensionState::NotLoaded)},
        {"weston", NoWindowListNotice(WaylandDesktop::Weston)},
        {"KDE without the grant", NoWindowListNotice(WaylandDesktop::KdeWithoutGrant)},
    };
    for (const auto& c : cases) {
        ShowNoticeWindow("Tolvane: Wayland", c.text);
        Fl_Window* notice = NoticeWindow();
        ASSERT_NE(notice, nullptr) << c.what;
        EXPECT_STREQ(notice->label(), "Tolvane: Wayland");
        const ShownWindow shown = Look(*notice);
        ExpectWhole(shown, c.text, false, c.what);
        ExpectOnScreen(shown, c.what);
        notice->do_callback();  // as the window manager's close
        Fl::check();
        EXPECT_EQ(NoticeWindow(), nullptr) << c.what;
    }
}

TEST_F(X11TextsTest, ARowOfAFewHundredKiBIsDrawnCutAndEndsNothing) {
    X11FormWindow& window = platform_->window;
    struct : WindowEvents {
        void Tick() override {}
        void Close() override {}
        void EndWithUncaughtError() override { std::abort(); }
    } events;
    // Drawn whole, the first ended the program in libX11, the second with
    // a lost connection.
    for (size_t length : {252 * 1024, 262138, 300 * 1024}) {
        window.CreateForm(events);
        window.ShowForm();
        const std::string caption(length, 'x');
        window.AppendRow("first");
        window.AppendRow(caption);
        window.SetRowText(0, "Restarting " + caption);
        window.Redraw();
        for (int i = 0; i < 20; ++i) {
            platform_->desktop.WaitForEvents(10);
            window.PumpEvents();
        }
        // Drawn, and the server still answers both connections.
        EXPECT_TRUE(platform_->x11.ServerAnswers()) << length;
        XSync(fl_display, False);
        Fl_Hold_Browser& list = window.Form().List1();
        for (int line : {1, 2}) {
            const std::string row = list.text(line);
            EXPECT_LE(row.size(), kRowCharacters + 8) << "row " << line << " of " << length;
            EXPECT_EQ(row.substr(row.size() - kCutMark.size()), kCutMark) << "row " << line << " of " << length;
        }
        EXPECT_EQ(std::string(list.text(1)).substr(0, 13), "@.Restarting ") << length;
        window.HideForm();
    }
}

}  // namespace
