// Follows one caption through Tolvane's GNOME window list, for the tests
// on GNOME Shell: when it is seen, and for how long a native window takes
// to be seen after it is shown.
//
//   gnome_caption_watch CAPTION [SECONDS]
// Prints what opening the list said ("problem: ..." lines, if any), then
// "ready", then a line "<CLOCK_MONOTONIC microseconds> <answer>" each time
// the answer for CAPTION changes (Present, Absent or Unknown), waking only
// on the bus's messages. Ends after SECONDS (default 120).
#include <poll.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/gnome/gnome_window_list.h"

namespace {

long long MonotonicMicroseconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000LL + t.tv_nsec / 1000;
}

const char* Name(Presence answer) {
    switch (answer) {
        case Presence::Present: return "Present";
        case Presence::Absent: return "Absent";
        case Presence::Unknown: break;
    }
    return "Unknown";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: gnome_caption_watch CAPTION [SECONDS]\n");
        return 2;
    }
    const std::string caption = argv[1];
    const long long end = MonotonicMicroseconds() + (argc == 3 ? std::atoll(argv[2]) : 120) * 1000000LL;
    GnomeWindowList::Opened opened = GnomeWindowList::Open();
    if (!opened.problem.empty()) std::printf("problem: %s\n", opened.problem.c_str());
    if (!opened.list) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    bool first = true;
    Presence said = Presence::Unknown;
    for (long long now = MonotonicMicroseconds(); now < end; now = MonotonicMicroseconds()) {
        const Presence answer = opened.list->Find(caption);
        if (first || answer != said) {
            std::printf("%lld %s\n", MonotonicMicroseconds(), Name(answer));
            std::fflush(stdout);
            first = false;
            said = answer;
        }
        pollfd bus = {opened.list->Fd(), POLLIN, 0};
        poll(&bus, 1, static_cast<int>((end - now) / 1000) + 1);
    }
    return 0;
}
