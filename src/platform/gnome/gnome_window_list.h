#pragma once
// The windows of a GNOME desktop and their titles, as Tolvane's own GNOME
// Shell extension publishes them on the session bus (Mutter offers no
// window list to other programs): its listing when its bus name gets an
// owner, then its signal for every window that appears, closes or changes
// its title, fed into a caption index (host/caption_index.h) that answers:
// unknown until the listing of the first owner has arrived; once that
// owner has gone, the windows it showed stay present (and the rest absent)
// until the listing of the next has arrived; while that is awaited, the
// rest is unknown.
//
// A lookup never waits for the bus: one that finds its caption answers
// from what has been handled; one that misses first handles what has
// arrived, and answers from the index. The owner also watches Fd() and calls
// ProcessEvents() when it is readable, so that the index keeps up while
// nobody asks. Only the start waits, a bounded time, for the extension's
// listing. While the extension owns its name without having listed its
// windows (its answer was an error), each tick asks again.
#include <memory>
#include <string>

#include "host/window_source.h"
#include "host/caption_index.h"

struct sd_bus;
struct sd_bus_slot;

class GnomeWindowList : public WindowSource {
public:
    // What connecting found: the list (null when the session bus cannot be
    // reached) and what to tell the user ("" when the extension answers).
    struct Opened {
        std::unique_ptr<GnomeWindowList> list;
        std::string problem;
    };
    // Connects to the session bus ($DBUS_SESSION_BUS_ADDRESS, else the
    // runtime folder's bus) and follows the extension.
    static Opened Open();
    // The same, and a problem also said on stderr, once.
    static Opened OpenFromEnvironment();

    ~GnomeWindowList() override;
    GnomeWindowList(const GnomeWindowList&) = delete;
    GnomeWindowList& operator=(const GnomeWindowList&) = delete;

    // Whether a window's whole title equals `caption`, letter case ignored.
    Presence Find(const std::string& caption) override;

    // Handles the messages that have arrived, without blocking.
    void ProcessEvents() override;
    void SetLongestCaption(size_t characters) override { index_.SetLongestCaption(characters); }
    // Asks the extension for its listing again, if it owns its name, has
    // not listed its windows and is not being asked now.
    void ReconnectIfLost() override;
    // The connection's descriptor to wait on; -1 once it is lost.
    int Fd() const override;
    bool ConnectionLost() const { return lost_; }
    // Whether the extension's listing has arrived.
    bool Current() const { return index_.Freshness() == CaptionIndex::State::Current; }

private:
    explicit GnomeWindowList(sd_bus* bus);
    bool Follow();
    void Owner(const std::string& uniqueName);
    void AskForListing();
    void ListingFailed(const std::string& why);
    void WaitUntilAnswered(int timeoutMilliseconds);
    void Lose(int error, const char* what);
    struct Handlers;  // of the bus's messages, in gnome_window_list.cpp
    friend struct Handlers;

    sd_bus* bus_;
    sd_bus_slot* ownerMatch_ = nullptr;
    sd_bus_slot* signalMatch_ = nullptr;
    sd_bus_slot* ownerCall_ = nullptr;
    sd_bus_slot* listCall_ = nullptr;  // the pending listing, if any
    std::string owner_;                // the bus name's unique owner, "" when none
    bool ownerKnown_ = false;          // the answer to "who owns it" has come
    bool ownerLeft_ = false;           // an owner has left while Tolvane ran
    bool listingFailed_ = false;       // said, and not listed since
    CaptionIndex index_;
    bool lost_ = false;
};
