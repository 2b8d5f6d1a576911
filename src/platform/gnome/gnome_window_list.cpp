#include "platform/gnome/gnome_window_list.h"

#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/gnome/extension_windows.h"
#include "platform/gnome/gnome_session.h"
#include "platform/linux/say.h"

namespace {

// The extension's bus name, object and interface (packaging/gnome-shell/windowTitles.js).
const char kBusName[] = "org.tolvane.WindowTitles";
const char kObjectPath[] = "/org/tolvane/WindowTitles";
const char kInterface[] = "org.tolvane.WindowTitles";

const char kBusDriver[] = "org.freedesktop.DBus";
const char kBusDriverPath[] = "/org/freedesktop/DBus";

// How long the start waits for the bus and the extension to answer.
constexpr int kAnswerTimeoutMilliseconds = 3000;

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// One folder with a metadata.json is enough. This tells only that the extension is on disk, not
// that it is enabled or loaded.
bool ExtensionInstalled() {
    for (const std::string& folder :
         ExtensionFolders(Environment("XDG_DATA_HOME"), Environment("HOME"), Environment("XDG_DATA_DIRS")))
        if (access((folder + "/metadata.json").c_str(), F_OK) == 0) return true;
    return false;
}

const char* Signature(sd_bus_message* message) {
    const char* signature = sd_bus_message_get_signature(message, 1);
    return signature ? signature : "";
}

}  // namespace

// sd-bus takes plain function pointers with a void pointer, which here carries the list. Nesting
// the functions in a friend struct lets them reach its private members.
struct GnomeWindowList::Handlers {
    static int OnNameOwner(sd_bus_message* reply, void* list, sd_bus_error*);
    static int OnOwnerChanged(sd_bus_message* signal, void* list, sd_bus_error*);
    static int OnListed(sd_bus_message* reply, void* list, sd_bus_error*);
    static int OnWindowChanged(sd_bus_message* signal, void* list, sd_bus_error*);
};

// Ends in one of three ways: no list and a problem when the bus fails; a list and a problem when
// nobody owns the name; a list and no problem otherwise, also when the time ran out before an
// answer.
GnomeWindowList::Opened GnomeWindowList::Open() {
    Opened opened;
    sd_bus* bus = nullptr;
    const int error = sd_bus_open_user(&bus);
    if (error < 0) {
        opened.problem = std::string("cannot reach the session bus: ") + std::strerror(-error) +
                         "; Tolvane sees no native Wayland windows of GNOME";
        return opened;
    }
    // From here the list owns the connection, so the early return below closes it through the
    // destructor.
    std::unique_ptr<GnomeWindowList> list(new GnomeWindowList(bus));
    if (list->Follow()) list->WaitUntilAnswered(kAnswerTimeoutMilliseconds);
    if (list->lost_) {
        opened.problem = "the session bus failed at the start; Tolvane sees no native Wayland windows of GNOME";
        return opened;
    }
    // An owner that is slow to list is there: its answer follows.
    if (list->ownerKnown_ && list->owner_.empty())
        opened.problem = ExtensionNotice(ExtensionInstalled() ? ExtensionState::NotLoaded : ExtensionState::NotInstalled);
    opened.list = std::move(list);
    return opened;
}

GnomeWindowList::Opened GnomeWindowList::OpenFromEnvironment() {
    Opened opened = Open();
    if (!opened.problem.empty()) Say(opened.problem);
    return opened;
}

GnomeWindowList::GnomeWindowList(sd_bus* bus) : bus_(bus) {}

GnomeWindowList::~GnomeWindowList() {
    // The slots hold the bus: they go first.
    sd_bus_slot_unref(listCall_);
    sd_bus_slot_unref(ownerCall_);
    sd_bus_slot_unref(signalMatch_);
    sd_bus_slot_unref(ownerMatch_);
    sd_bus_flush_close_unref(bus_);
}

// The signals first, then who owns the name: a change after that answer
// comes as a signal.
bool GnomeWindowList::Follow() {
    // The arg0 term makes the bus pass on only the owner changes of this one name.
    const std::string ownerRule = std::string("type='signal',sender='") + kBusDriver + "',path='" + kBusDriverPath +
                                  "',interface='" + kBusDriver + "',member='NameOwnerChanged',arg0='" + kBusName + "'";
    // This rule names no sender, so OnWindowChanged has to compare the sender with the current
    // owner.
    const std::string signalRule = std::string("type='signal',path='") + kObjectPath + "',interface='" + kInterface +
                                   "',member='WindowChanged'";
    // Each registration hands sd-bus the address of this object, so it must stay where it is while
    // the slots live; Open keeps it on the heap. The first failure skips the remaining steps.
    int error = sd_bus_add_match_async(bus_, &ownerMatch_, ownerRule.c_str(), Handlers::OnOwnerChanged, nullptr, this);
    if (error >= 0)
        error = sd_bus_add_match_async(bus_, &signalMatch_, signalRule.c_str(), Handlers::OnWindowChanged, nullptr, this);
    if (error >= 0)
        error = sd_bus_call_method_async(bus_, &ownerCall_, kBusDriver, kBusDriverPath, kBusDriver, "GetNameOwner",
                                         Handlers::OnNameOwner, this, "s", kBusName);
    if (error < 0) Lose(-error, "asking for GNOME Shell's extension");
    return error >= 0;
}

void GnomeWindowList::WaitUntilAnswered(int timeoutMilliseconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    for (;;) {
        ProcessEvents();
        // A failed listing is asked again at the next tick, not here.
        if (lost_ || (ownerKnown_ && (owner_.empty() || Current() || listingFailed_))) return;
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        sd_bus_wait(bus_, static_cast<uint64_t>(left.count()));
    }
}

// The name's owner now: "" when it has none. A new owner is asked for its
// windows.
void GnomeWindowList::Owner(const std::string& uniqueName) {
    if (ownerKnown_ && uniqueName == owner_) return;
    const bool hadOwner = !owner_.empty();
    ownerKnown_ = true;
    owner_ = uniqueName;
    listCall_ = sd_bus_slot_unref(listCall_);
    if (owner_.empty()) {
        if (hadOwner) {
            Say("GNOME Shell's extension for Tolvane has left the session bus: until it is back, the windows it "
                "showed last count as open");
            ownerLeft_ = true;
        }
        return index_.Lose();
    }
    if (ownerLeft_) Say("GNOME Shell's extension for Tolvane is back on the session bus");
    index_.Awaiting();
    AskForListing();
}

// Without a time-out (a stopped desktop answers when it goes on); the
// signals that the owner sends meanwhile come before its answer.
void GnomeWindowList::AskForListing() {
    sd_bus_message* call = nullptr;
    int error = sd_bus_message_new_method_call(bus_, &call, owner_.c_str(), kObjectPath, kInterface, "List");
    if (error >= 0) error = sd_bus_call_async(bus_, &listCall_, call, Handlers::OnListed, this, UINT64_MAX);
    sd_bus_message_unref(call);
    if (error < 0) Lose(-error, "asking GNOME Shell's extension for its windows");
}

void GnomeWindowList::ReconnectIfLost() {
    if (lost_ || owner_.empty() || Current() || listCall_) return;
    AskForListing();
}

// Said once, not at every tick that asks again.
void GnomeWindowList::ListingFailed(const std::string& why) {
    if (!listingFailed_)
        Say("GNOME Shell's extension " + why + "; Tolvane asks again at each tick, and until it lists them "
            "starts no program whose window it cannot see on X11");
    listingFailed_ = true;
}

int GnomeWindowList::Handlers::OnNameOwner(sd_bus_message* reply, void* data, sd_bus_error*) {
    auto& list = *static_cast<GnomeWindowList*>(data);
    list.ownerCall_ = sd_bus_slot_unref(list.ownerCall_);
    const char* owner = "";
    // An error is the answer "no owner".
    if (!sd_bus_message_is_method_error(reply, nullptr) && sd_bus_message_read(reply, "s", &owner) < 0) owner = "";
    list.Owner(owner);
    return 0;
}

int GnomeWindowList::Handlers::OnOwnerChanged(sd_bus_message* signal, void* data, sd_bus_error*) {
    const char* name = nullptr;
    const char* before = nullptr;
    const char* now = nullptr;
    if (sd_bus_message_read(signal, "sss", &name, &before, &now) >= 0 && std::strcmp(name, kBusName) == 0)
        static_cast<GnomeWindowList*>(data)->Owner(now);
    return 0;
}

int GnomeWindowList::Handlers::OnListed(sd_bus_message* reply, void* data, sd_bus_error*) {
    auto& list = *static_cast<GnomeWindowList*>(data);
    list.listCall_ = sd_bus_slot_unref(list.listCall_);
    if (sd_bus_message_is_method_error(reply, nullptr)) {
        const sd_bus_error* error = sd_bus_message_get_error(reply);
        list.ListingFailed(std::string("did not list its windows (") +
                           (error && error->message ? error->message : "an error") + ")");
        return 0;
    }
    // The extension says which windows are X11 clients at the end of each
    // one; an extension of the earlier form, still running until the next
    // login, does not.
    const bool saysX11 = std::strcmp(Signature(reply), "a(tsb)") == 0;
    std::vector<ExtensionWindow> windows;
    int read = sd_bus_message_enter_container(reply, 'a', saysX11 ? "(tsb)" : "(ts)");
    uint64_t id = 0;
    const char* title = nullptr;
    int x11 = 0;
    while (read > 0 && (read = saysX11 ? sd_bus_message_read(reply, "(tsb)", &id, &title, &x11)
                                       : sd_bus_message_read(reply, "(ts)", &id, &title)) > 0)
        windows.push_back({id, title, x11 != 0});
    if (read < 0) {
        list.ListingFailed("listed its windows in a form that Tolvane does not read");
        return 0;
    }
    if (list.listingFailed_) Say("GNOME Shell's extension for Tolvane has listed its windows now");
    list.listingFailed_ = false;
    FeedListing(list.index_, windows);
    return 0;
}

int GnomeWindowList::Handlers::OnWindowChanged(sd_bus_message* signal, void* data, sd_bus_error*) {
    auto& list = *static_cast<GnomeWindowList*>(data);
    // Only the name's owner speaks for the extension.
    const char* sender = sd_bus_message_get_sender(signal);
    if (list.owner_.empty() || !sender || list.owner_ != sender) return 0;
    uint64_t id = 0;
    int open = 0;
    const char* title = nullptr;
    int x11 = 0;
    const bool saysX11 = std::strcmp(Signature(signal), "tbsb") == 0;  // as in the listing
    if ((saysX11 ? sd_bus_message_read(signal, "tbsb", &id, &open, &title, &x11)
                 : sd_bus_message_read(signal, "tbs", &id, &open, &title)) < 0)
        return 0;
    if (open) FeedWindow(list.index_, {id, title, x11 != 0});
    else list.index_.Gone(id);
    return 0;
}

// A caption found answers from what the loop has handled; a miss handles
// what has arrived first.
Presence GnomeWindowList::Find(const std::string& caption) {
    const Presence answer = index_.Find(caption);
    if (answer == Presence::Present) return answer;
    ProcessEvents();
    return index_.Find(caption);
}

void GnomeWindowList::ProcessEvents() {
    if (lost_) return;
    int done;
    // One call handles at most one message and returns a positive number when it did something, so
    // the loop runs until nothing is left.
    while ((done = sd_bus_process(bus_, nullptr)) > 0) {}
    if (done < 0) return Lose(-done, "reading its messages");
    // The connection can also be found closed without an error from the loop.
    if (sd_bus_is_open(bus_) <= 0) Lose(ECONNRESET, "reading its messages");
}

int GnomeWindowList::Fd() const { return lost_ ? -1 : sd_bus_get_fd(bus_); }

// The windows that the extension showed last stay, as present.
void GnomeWindowList::Lose(int error, const char* what) {
    if (lost_) return;
    lost_ = true;
    index_.Lose();
    Say(std::string("lost the connection to the session bus while ") + what + ": " + std::strerror(error) +
        "; the windows that GNOME Shell showed last count as open");
}
