#pragma once
// The three toplevel lists as Wayland objects: each binds its global and
// turns its events into changes of a ToplevelView. The handles of the
// windows live as long as the windows (or this object) do.
#include <cstdint>
#include <memory>

#include "platform/wayland/toplevel_view.h"
#include "platform/wayland/wayland_desktop.h"

struct wl_registry;

class ToplevelList {
public:
    virtual ~ToplevelList() = default;

    // Whether the compositor has said that it ends the list: it reports
    // no new windows from then on.
    virtual bool Finished() const { return false; }

    // Binds `protocol` (not None) at the registry's global `name`, at the
    // lower of `version` and the highest version described here.
    static std::unique_ptr<ToplevelList> Bind(ToplevelProtocol protocol, wl_registry* registry, uint32_t name,
                                              uint32_t version, ToplevelView& view);
};
