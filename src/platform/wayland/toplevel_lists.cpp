/*
 * Three classes, one for each protocol, feed the same ToplevelView through libwayland's C
 * callbacks. Bind constructs one; its constructor binds the global and registers a listener with
 * `this` as the data pointer, which Self turns back into the object. A new window's proxy enters
 * Handles, which pairs it with a view key, and later events look that key up to pass the title on
 * or drop the window. The ext and wlr classes hold a title back until `done`, while the KDE class
 * applies it at once. The object must stay at its address, with view and connection alive, while
 * events are dispatched.
 */
#include "platform/wayland/toplevel_lists.h"

#include <wayland-client.h>

#include <algorithm>
#include <string>
#include <unordered_map>

#include "ext-foreign-toplevel-list-v1-client-protocol.h"
#include "plasma-window-management-client-protocol.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace {

// The highest versions whose messages the protocol files here describe.
constexpr uint32_t kExtListVersion = 1;
constexpr uint32_t kWlrManagerVersion = 3;
constexpr uint32_t kKdeManagementVersion = 16;

// Binds at the lower of two versions: with a highest of 3, an offer of 2 gives 2 and an offer of 5
// gives 3. Asking for more than the offer is a protocol error, and going above the highest could
// bring events that the listener tables have no entry for.
template <typename Proxy>
Proxy* BindGlobal(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t version,
                  uint32_t highest) {
    return static_cast<Proxy*>(wl_registry_bind(registry, name, interface, std::min(version, highest)));
}

// The windows' handles of one list, each with its key in the view.
template <typename Handle>
class Handles {
public:
    explicit Handles(ToplevelView& view) : view_(view) {}
    // The handle must be new here: a second Add would overwrite its key and leave the first window
    // in the view with nothing to remove it.
    uint32_t Add(Handle* handle) { return keys_[handle] = view_.Add(); }
    // Gives 0 for a handle not listed. The view never hands out that key, so its methods find no
    // window and do nothing.
    uint32_t Key(Handle* handle) const {
        auto key = keys_.find(handle);
        return key == keys_.end() ? 0 : key->second;
    }
    // Forgets the window; the caller destroys the handle.
    void Remove(Handle* handle) {
        // The key has to be read before the erase; the other way round Key would give 0 and the
        // view would keep the closed window.
        view_.Remove(Key(handle));
        keys_.erase(handle);
    }
    // Destroys the proxies but leaves their windows in the view, so that the titles last shown can
    // still be looked up once the connection is gone.
    template <typename Destroy>
    void DestroyAll(Destroy destroy) {
        for (auto& [handle, key] : keys_) destroy(handle);
        keys_.clear();
    }
    ToplevelView& View() { return view_; }

private:
    ToplevelView& view_;
    // Keyed by address, so an entry must go along with its proxy: a later proxy may be allocated
    // at the same place.
    std::unordered_map<Handle*, uint32_t> keys_;
};

// --- ext_foreign_toplevel_list_v1 -----------------------------------------

class ExtList : public ToplevelList {
public:
    ExtList(wl_registry* registry, uint32_t name, uint32_t version, ToplevelView& view) : handles_(view) {
        list_ = BindGlobal<ext_foreign_toplevel_list_v1>(registry, name, &ext_foreign_toplevel_list_v1_interface,
                                                         version, kExtListVersion);
        ext_foreign_toplevel_list_v1_add_listener(list_, &kListListener, this);
    }
    // Queues destroy requests, so it has to run before the display is disconnected. The list is
    // null here if it finished earlier.
    ~ExtList() override {
        handles_.DestroyAll(ext_foreign_toplevel_handle_v1_destroy);
        if (list_) ext_foreign_toplevel_list_v1_destroy(list_);
    }
    // Null only after OnFinished. WaylandConnection checks this once it has dispatched what it
    // read, and then fails the connection.
    bool Finished() const override { return list_ == nullptr; }

private:
    static ExtList& Self(void* data) { return *static_cast<ExtList*>(data); }

    static void OnToplevel(void* data, ext_foreign_toplevel_list_v1*, ext_foreign_toplevel_handle_v1* handle) {
        Self(data).handles_.Add(handle);
        // Added within the callback because the window's title and `done` may follow in the same
        // batch, and libwayland drops events of a proxy without a listener.
        ext_foreign_toplevel_handle_v1_add_listener(handle, &kHandleListener, data);
    }
    static void OnFinished(void* data, ext_foreign_toplevel_list_v1* list) {
        ext_foreign_toplevel_list_v1_destroy(list);
        Self(data).list_ = nullptr;
    }
    static void OnClosed(void* data, ext_foreign_toplevel_handle_v1* handle) {
        Self(data).handles_.Remove(handle);
        ext_foreign_toplevel_handle_v1_destroy(handle);
    }
    static void OnDone(void* data, ext_foreign_toplevel_handle_v1* handle) {
        ExtList& self = Self(data);
        self.handles_.View().Commit(self.handles_.Key(handle));
    }
    static void OnTitle(void* data, ext_foreign_toplevel_handle_v1* handle, const char* title) {
        ExtList& self = Self(data);
        self.handles_.View().SetPendingTitle(self.handles_.Key(handle), title);
    }
    // Ignored events still need a function, as libwayland aborts the process on a null listener
    // entry.
    static void OnAppId(void*, ext_foreign_toplevel_handle_v1*, const char*) {}
    static void OnIdentifier(void*, ext_foreign_toplevel_handle_v1*, const char*) {}

    // libwayland keeps a pointer to the table, not a copy, so it must outlive the proxies; entries
    // follow the event order of the protocol.
    static constexpr ext_foreign_toplevel_list_v1_listener kListListener = {OnToplevel, OnFinished};
    static constexpr ext_foreign_toplevel_handle_v1_listener kHandleListener = {OnClosed, OnDone, OnTitle, OnAppId,
                                                                                OnIdentifier};

    ext_foreign_toplevel_list_v1* list_ = nullptr;
    Handles<ext_foreign_toplevel_handle_v1> handles_;
};

// --- zwlr_foreign_toplevel_manager_v1 -------------------------------------

class WlrManager : public ToplevelList {
public:
    WlrManager(wl_registry* registry, uint32_t name, uint32_t version, ToplevelView& view) : handles_(view) {
        manager_ = BindGlobal<zwlr_foreign_toplevel_manager_v1>(
            registry, name, &zwlr_foreign_toplevel_manager_v1_interface, version, kWlrManagerVersion);
        zwlr_foreign_toplevel_manager_v1_add_listener(manager_, &kManagerListener, this);
    }
    ~WlrManager() override {
        handles_.DestroyAll(zwlr_foreign_toplevel_handle_v1_destroy);
        if (manager_) zwlr_foreign_toplevel_manager_v1_destroy(manager_);
    }
    bool Finished() const override { return manager_ == nullptr; }

private:
    static WlrManager& Self(void* data) { return *static_cast<WlrManager*>(data); }

    static void OnToplevel(void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle) {
        Self(data).handles_.Add(handle);
        zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kHandleListener, data);
    }
    static void OnFinished(void* data, zwlr_foreign_toplevel_manager_v1* manager) {
        zwlr_foreign_toplevel_manager_v1_destroy(manager);
        Self(data).manager_ = nullptr;
    }
    static void OnTitle(void* data, zwlr_foreign_toplevel_handle_v1* handle, const char* title) {
        WlrManager& self = Self(data);
        self.handles_.View().SetPendingTitle(self.handles_.Key(handle), title);
    }
    static void OnDone(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
        WlrManager& self = Self(data);
        // A `done` for a state or output change alone finds no title pending, and Commit then
        // leaves the window as it is, provided a title was applied before.
        self.handles_.View().Commit(self.handles_.Key(handle));
    }
    static void OnClosed(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
        Self(data).handles_.Remove(handle);
        zwlr_foreign_toplevel_handle_v1_destroy(handle);
    }
    static void OnAppId(void*, zwlr_foreign_toplevel_handle_v1*, const char*) {}
    static void OnOutput(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void OnState(void*, zwlr_foreign_toplevel_handle_v1*, wl_array*) {}
    static void OnParent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

    static constexpr zwlr_foreign_toplevel_manager_v1_listener kManagerListener = {OnToplevel, OnFinished};
    static constexpr zwlr_foreign_toplevel_handle_v1_listener kHandleListener = {
        OnTitle, OnAppId, OnOutput, OnOutput, OnState, OnDone, OnClosed, OnParent};

    zwlr_foreign_toplevel_manager_v1* manager_ = nullptr;
    Handles<zwlr_foreign_toplevel_handle_v1> handles_;
};

// --- org_kde_plasma_window_management --------------------------------------

class KdeWindowManagement : public ToplevelList {
public:
    KdeWindowManagement(wl_registry* registry, uint32_t name, uint32_t version, ToplevelView& view)
        : handles_(view) {
        management_ = BindGlobal<org_kde_plasma_window_management>(
            registry, name, &org_kde_plasma_window_management_interface, version, kKdeManagementVersion);
        org_kde_plasma_window_management_add_listener(management_, &kManagementListener, this);
    }
    ~KdeWindowManagement() override {
        handles_.DestroyAll(DestroyWindow);
        // Needs no null check, as no callback here clears management_; its listener has no
        // finished event, so Finished stays false.
        org_kde_plasma_window_management_destroy(management_);
    }

private:
    static KdeWindowManagement& Self(void* data) { return *static_cast<KdeWindowManagement*>(data); }

    // The destroy request exists from version 4 on; before, the proxy goes alone.
    static void DestroyWindow(org_kde_plasma_window* window) {
        // A window proxy takes the version of the management object that created it. Bound at 3,
        // it is freed on the client side alone, since a destroy request unknown to the compositor
        // would be a protocol error and end the connection.
        if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(window)) >= ORG_KDE_PLASMA_WINDOW_DESTROY_SINCE_VERSION)
            org_kde_plasma_window_destroy(window);
        else
            wl_proxy_destroy(reinterpret_cast<wl_proxy*>(window));
    }

    void Watch(org_kde_plasma_window* window) {
        handles_.Add(window);
        org_kde_plasma_window_add_listener(window, &kWindowListener, this);
    }

    // A compositor announces a window with `window` to clients of versions
    // before 13, and with `window_with_uuid` from 13 on.
    static void OnWindow(void* data, org_kde_plasma_window_management* management, uint32_t id) {
        // Bound at 16, this returns and OnWindowWithUuid does the work; bound at 12, the window is
        // taken here. Acting on both would list a window twice if a compositor sent both.
        if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(management)) >=
            ORG_KDE_PLASMA_WINDOW_MANAGEMENT_WINDOW_WITH_UUID_SINCE_VERSION)
            return;
        // Creating the proxy sends a request, so the title can arrive only after the compositor
        // has read it, a turn later than with the other lists.
        Self(data).Watch(org_kde_plasma_window_management_get_window(management, id));
    }
    static void OnWindowWithUuid(void* data, org_kde_plasma_window_management* management, uint32_t,
                                 const char* uuid) {
        Self(data).Watch(org_kde_plasma_window_management_get_window_by_uuid(management, uuid));
    }
    static void OnTitleChanged(void* data, org_kde_plasma_window* window, const char* title) {
        KdeWindowManagement& self = Self(data);
        self.handles_.View().SetTitle(self.handles_.Key(window), title);
    }
    static void OnUnmapped(void* data, org_kde_plasma_window* window) {
        Self(data).handles_.Remove(window);
        DestroyWindow(window);
    }

    static void OnShowDesktopChanged(void*, org_kde_plasma_window_management*, uint32_t) {}
    static void OnStackingOrder(void*, org_kde_plasma_window_management*, wl_array*) {}
    static void OnStackingOrderUuid(void*, org_kde_plasma_window_management*, const char*) {}
    static void OnText(void*, org_kde_plasma_window*, const char*) {}
    static void OnNumber(void*, org_kde_plasma_window*, uint32_t) {}
    static void OnSignedNumber(void*, org_kde_plasma_window*, int32_t) {}
    static void OnNothing(void*, org_kde_plasma_window*) {}
    static void OnParent(void*, org_kde_plasma_window*, org_kde_plasma_window*) {}
    static void OnGeometry(void*, org_kde_plasma_window*, int32_t, int32_t, uint32_t, uint32_t) {}
    static void OnApplicationMenu(void*, org_kde_plasma_window*, const char*, const char*) {}

    static constexpr org_kde_plasma_window_management_listener kManagementListener = {
        OnShowDesktopChanged, OnWindow, OnStackingOrder, OnStackingOrderUuid, OnWindowWithUuid};
    // Filled by position: swapping OnTitleChanged with an OnText would still compile, yet titles
    // would be lost.
    static constexpr org_kde_plasma_window_listener kWindowListener = {
        OnTitleChanged,     // title_changed
        OnText,             // app_id_changed
        OnNumber,           // state_changed
        OnSignedNumber,     // virtual_desktop_changed
        OnText,             // themed_icon_name_changed
        OnUnmapped,         // unmapped
        OnNothing,          // initial_state
        OnParent,           // parent_window
        OnGeometry,         // geometry
        OnNothing,          // icon_changed
        OnNumber,           // pid_changed
        OnText,             // virtual_desktop_entered
        OnText,             // virtual_desktop_left
        OnApplicationMenu,  // application_menu
        OnText,             // activity_entered
        OnText,             // activity_left
        OnText,             // resource_name_changed
    };

    org_kde_plasma_window_management* management_ = nullptr;
    Handles<org_kde_plasma_window> handles_;
};

}  // namespace

// `name` must belong to a global of the interface that `protocol` stands for; None gives null. The
// object's address is registered with libwayland, so it lives on the heap and callers move only
// the pointer.
std::unique_ptr<ToplevelList> ToplevelList::Bind(ToplevelProtocol protocol, wl_registry* registry, uint32_t name,
                                                 uint32_t version, ToplevelView& view) {
    switch (protocol) {
        case ToplevelProtocol::ExtForeignToplevelList:
            return std::make_unique<ExtList>(registry, name, version, view);
        case ToplevelProtocol::WlrForeignToplevelManager:
            return std::make_unique<WlrManager>(registry, name, version, view);
        case ToplevelProtocol::KdePlasmaWindowManagement:
            return std::make_unique<KdeWindowManagement>(registry, name, version, view);
        case ToplevelProtocol::None: break;
    }
    return nullptr;
}
