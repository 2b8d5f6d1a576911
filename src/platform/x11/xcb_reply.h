#pragma once
// XCB's replies, freed when they go out of scope, and the reading of the
// properties that the X11 view asks for.
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>

struct XcbFree {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, XcbFree>;

inline XcbReply<xcb_get_property_reply_t> PropertyReply(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    return XcbReply<xcb_get_property_reply_t>(xcb_get_property_reply(c, cookie, nullptr));
}

// The one window that a WINDOW property names, or 0.
inline xcb_window_t WindowValue(const xcb_get_property_reply_t* reply) {
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32 || xcb_get_property_value_length(reply) < 4)
        return 0;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
}

inline std::string Bytes(const xcb_get_property_reply_t* reply) {
    return std::string(static_cast<const char*>(xcb_get_property_value(reply)),
                       static_cast<size_t>(xcb_get_property_value_length(reply)));
}
