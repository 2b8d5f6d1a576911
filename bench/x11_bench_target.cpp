// A watched program for the benchmarks: opens its top-level window(s) after
// a delay and notes, for the latency figures, the real time at which its
// windows appeared.
//
//   x11_bench_target --title TEXT [options]
//     --count N          N windows, captioned TEXT1 .. TEXTN (default: one,
//                        captioned TEXT)
//     --pad N            each caption followed by N bytes of "x", as a
//                        program may fill its title
//     --unmapped         create the windows but never map them (a desktop
//                        of 10,000 windows is made in seconds: the X server
//                        maps them one by one)
//     --delay MS         map them MS ms after the start (default 0)
//     --never            never open a window
//     --close-after MS   end MS ms after the windows were mapped
//     --churn RATE       besides, make and destroy RATE windows a second
//                        (captioned TEXT churn N), one every 1/RATE s
//     --stamp FILE       append "started <pid> <us>" at the start and
//                        "appeared <pid> <us> <caption>" (without the pad)
//                        once the server has the window, captioned and mapped
//                        (us: CLOCK_REALTIME microseconds)
// It ends on WM_DELETE_WINDOW, on SIGTERM, or when the X server goes away.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

long long Now(clockid_t clock) {
    timespec t;
    clock_gettime(clock, &t);
    return t.tv_sec * 1000000LL + t.tv_nsec / 1000;
}

void Stamp(const std::string& file, const std::string& line) {
    if (file.empty()) return;
    const int fd = open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const std::string text = line + "\n";
    if (write(fd, text.data(), text.size()) < 0) {}
    close(fd);
}

[[noreturn]] void Usage(const std::string& why) {
    std::fprintf(stderr, "x11_bench_target: %s\n", why.c_str());
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    std::string title = "x11_bench_target", stampFile;
    long count = 0, delayMs = 0, closeAfterMs = -1, pad = 0, churnRate = 0;
    bool never = false, unmapped = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) Usage("missing value after " + a);
            return argv[++i];
        };
        if (a == "--title") title = next();
        else if (a == "--count") count = std::atol(next().c_str());
        else if (a == "--pad") pad = std::atol(next().c_str());
        else if (a == "--unmapped") unmapped = true;
        else if (a == "--delay") delayMs = std::atol(next().c_str());
        else if (a == "--never") never = true;
        else if (a == "--close-after") closeAfterMs = std::atol(next().c_str());
        else if (a == "--stamp") stampFile = next();
        else if (a == "--churn") churnRate = std::atol(next().c_str());
        else Usage("unknown option " + a);
    }
    const long long start = Now(CLOCK_MONOTONIC);
    Stamp(stampFile, "started " + std::to_string(getpid()) + " " + std::to_string(Now(CLOCK_REALTIME)));

    Display* d = XOpenDisplay(nullptr);
    if (!d) Usage("cannot open the display");
    const Atom deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
    const Atom netWmName = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);

    std::vector<std::string> captions;
    if (count <= 0) captions.push_back(title);
    for (long k = 1; k <= count; ++k) captions.push_back(title + std::to_string(k));
    for (std::string& caption : captions) caption.append(static_cast<size_t>(pad), 'x');

    bool mapped = false;
    long long mappedAt = 0;
    long long churned = 0;  // windows made by the churn so far
    for (;;) {
        const long long now = Now(CLOCK_MONOTONIC);
        // Behind by no more than a second's worth, however long a pause was.
        const long long churnDue = churnRate > 0 ? (now - start) * churnRate / 1000000 : 0;
        if (churnDue > churned + churnRate) churned = churnDue - churnRate;
        for (; churned < churnDue; ++churned) {
            const std::string caption = title + " churn " + std::to_string(churned);
            Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
            XChangeProperty(d, w, netWmName, utf8, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(caption.data()), static_cast<int>(caption.size()));
            XMapWindow(d, w);
            XDestroyWindow(d, w);
        }
        if (churnRate > 0) XFlush(d);
        if (!mapped && !never && now - start >= delayMs * 1000) {
            std::vector<Window> windows;
            for (const std::string& caption : captions) {
                Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 10, 10, 160, 60, 1, BlackPixel(d, 0),
                                               WhitePixel(d, 0));
                const auto* bytes = reinterpret_cast<const unsigned char*>(caption.data());
                XChangeProperty(d, w, netWmName, utf8, 8, PropModeReplace, bytes, static_cast<int>(caption.size()));
                XChangeProperty(d, w, XA_WM_NAME, XA_STRING, 8, PropModeReplace, bytes,
                                static_cast<int>(caption.size()));
                Atom protocols[] = {deleteWindow};
                XSetWMProtocols(d, w, protocols, 1);
                if (!unmapped) XMapWindow(d, w);
                windows.push_back(w);
            }
            // Stamped once the server has them: that is when they appear.
            XSync(d, False);
            mapped = true;
            mappedAt = Now(CLOCK_MONOTONIC);
            const std::string when = std::to_string(Now(CLOCK_REALTIME));
            for (const std::string& caption : captions)  // named without the padding
                Stamp(stampFile, "appeared " + std::to_string(getpid()) + " " + when + " " +
                                     caption.substr(0, caption.size() - static_cast<size_t>(pad)));
        }
        if (mapped && closeAfterMs >= 0 && now - mappedAt >= closeAfterMs * 1000) break;

        while (XPending(d)) {
            XEvent event;
            XNextEvent(d, &event);
            if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) {
                XCloseDisplay(d);
                return 0;
            }
        }
        long long waitUs = churnRate > 0 ? 1000000 / churnRate : 1000000;
        if (!mapped && !never) waitUs = std::min(waitUs, start + delayMs * 1000 - now);
        else if (mapped && closeAfterMs >= 0) waitUs = std::min(waitUs, mappedAt + closeAfterMs * 1000 - now);
        if (waitUs < 0) waitUs = 0;
        pollfd fd = {ConnectionNumber(d), POLLIN, 0};
        poll(&fd, 1, static_cast<int>((waitUs + 999) / 1000));
    }
    XCloseDisplay(d);
    return 0;
}
