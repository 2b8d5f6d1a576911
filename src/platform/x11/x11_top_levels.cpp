// How the X11 view finds the top-level windows of each screen: the whole
// of a screen at the start and when its manager changes, and afterwards
// the few windows that events name (x11_window_list.h says which windows
// count).
#include <algorithm>

#include "platform/x11/x11_window_list.h"
#include "platform/x11/xcb_reply.h"

namespace {

// How far below a child of the root a client with WM_STATE is looked for:
// a frame's own children, and one level of decoration inside them.
constexpr int kMaxClientDepth = 2;

}  // namespace

// What the events said changed in the list of top-level windows, applied
// with a few requests per window, whatever the size of the desktop; the
// whole of a screen only at the start and when its manager changes.
void X11WindowList::UpdateTopLevels() {
    bool changed = false;
    for (size_t i = 0; i < screens_.size(); ++i) {
        Screen& screen = screens_[i];
        if (screen.rebuild) {
            RebuildScreen(i);
            changed = true;
        } else if (screen.clientListChanged) {
            // The manager's list, the check that no client was missed; one
            // that stops or starts keeping it has the screen looked at whole.
            screen.clientListChanged = false;
            const bool hadList = screen.fromClientList;
            Add(ClientListOfManager(screen));
            if (screen.fromClientList != hadList) RebuildScreen(i);
            changed = true;
        }
    }
    if (!moved_.empty()) {
        // Reparented below a window that is not a root: the child of the
        // root above it is looked at again, where no manager keeps a list.
        std::vector<xcb_window_t> moved;
        moved.swap(moved_);
        for (xcb_window_t parent : moved) {
            const Placement placement = PlacementOf(parent);
            if (placement.rootChild && !screens_[placement.screen].fromClientList)
                toWalk_.emplace(placement.rootChild, placement.screen);
        }
    }
    if (!toWalk_.empty()) {
        std::vector<std::vector<xcb_window_t>> byScreen(screens_.size());
        for (const auto& [window, screen] : toWalk_) byScreen[screen].push_back(window);
        toWalk_.clear();
        for (size_t i = 0; i < screens_.size(); ++i)
            if (!byScreen[i].empty()) Add(screens_[i].fromClientList ? byScreen[i] : ClientsOfRootChildren(byScreen[i], i));
        changed = true;
    }
    // A manager's check window, found before its manager was, leaves now.
    if (changed)
        for (const Screen& screen : screens_)
            if (screen.managerCheck) Forget(screen.managerCheck);
}

void X11WindowList::RebuildScreen(size_t index) {
    // Cleared first: events that arrive while the requests below run mark
    // it again, and the next lookup looks once more.
    Screen& screen = screens_[index];
    screen.rebuild = false;
    screen.clientListChanged = false;
    Add(ClientListOfManager(screen));
    // Beside the manager's list, the windows that it does not list:
    // withdrawn clients and override-redirect windows are children of the
    // root, where its frames stand too (with no caption of their own). With
    // no manager's list, the clients found below the root's children.
    std::vector<xcb_window_t> others = RootChildren(screen.root);
    Add(screen.fromClientList ? others : ClientsOfRootChildren(others, index));
}

// Where `window` lies: the child of a root above it, from the windows
// walked so far, else asked of the server, a level at a time.
X11WindowList::Placement X11WindowList::PlacementOf(xcb_window_t window) {
    for (int level = 0; level <= kMaxClientDepth; ++level) {
        auto placed = placed_.find(window);
        if (placed != placed_.end()) return placed->second;
        XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
        if (!tree) return {};
        for (size_t i = 0; i < screens_.size(); ++i)
            if (tree->parent == screens_[i].root) return {window, i};
        window = tree->parent;
    }
    return {};
}

void X11WindowList::Add(const std::vector<xcb_window_t>& windows) {
    for (xcb_window_t window : windows) {
        if (IsManagerCheck(window) || !topLevels_.insert(window).second) continue;
        // Selected before its caption is asked for, so that a change after
        // the answer comes as an event.
        Select(window, kTopLevelMask);
        captionsToRead_.insert(window);
    }
}

std::vector<xcb_window_t> X11WindowList::ClientListOfManager(Screen& screen) {
    screen.fromClientList = false;
    const xcb_window_t root = screen.root;
    auto check = xcb_get_property(connection_, 0, root, atoms_.netSupportingWmCheck, XCB_ATOM_WINDOW, 0, 1);
    auto list = xcb_get_property(connection_, 0, root, atoms_.netClientList, XCB_ATOM_WINDOW, 0, UINT32_MAX / 4);
    auto checkReply = PropertyReply(connection_, check);
    auto listReply = PropertyReply(connection_, list);

    // A manager that has gone leaves its properties behind; only a check
    // window that still exists and names itself proves it is there. The
    // id of one that has gone may come back as another client's window,
    // which is no check window: it is recorded only once it names itself.
    const xcb_window_t manager = WindowValue(checkReply.get());
    if (manager == 0) {
        screen.managerCheck = 0;
        return {};
    }
    // Told when it goes from now on, with the mask of a top-level, which
    // it may be instead.
    if (manager != screen.managerCheck) Select(manager, kTopLevelMask);
    auto selfCheck = PropertyReply(
        connection_, xcb_get_property(connection_, 0, manager, atoms_.netSupportingWmCheck, XCB_ATOM_WINDOW, 0, 1));
    screen.managerCheck = WindowValue(selfCheck.get()) == manager ? manager : 0;
    if (screen.managerCheck == 0) return {};
    if (!listReply || listReply->type != XCB_ATOM_WINDOW || listReply->format != 32) return {};

    screen.fromClientList = true;
    const auto* first = static_cast<const xcb_window_t*>(xcb_get_property_value(listReply.get()));
    return std::vector<xcb_window_t>(first, first + xcb_get_property_value_length(listReply.get()) / 4);
}

std::vector<xcb_window_t> X11WindowList::RootChildren(xcb_window_t root) {
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root), nullptr));
    if (!tree) return {};
    const xcb_window_t* first = xcb_query_tree_children(tree.get());
    return std::vector<xcb_window_t>(first, first + xcb_query_tree_children_length(tree.get()));
}

std::vector<xcb_window_t> X11WindowList::ClientsOfRootChildren(const std::vector<xcb_window_t>& children,
                                                               size_t screen) {
    const size_t childCount = children.size();

    // Breadth first, one level at a time, each level's requests sent
    // together: whether a window has WM_STATE, and its children.
    struct Node {
        xcb_window_t window;
        size_t owner;  // index of the child of the root it lies under
        int depth;
    };
    std::vector<std::vector<xcb_window_t>> clients(childCount);
    std::vector<Node> level;
    for (size_t i = 0; i < childCount; ++i) level.push_back({children[i], i, 0});

    while (!level.empty()) {
        std::vector<xcb_get_property_cookie_t> states;
        std::vector<xcb_query_tree_cookie_t> subtrees;
        for (const Node& node : level) {
            // Told when WM_STATE arrives later, as a manager sets it only
            // after it has reparented the client; and when it is destroyed,
            // as any window that makes it into the view must be.
            Select(node.window, kTopLevelMask);
            placed_[node.window] = {children[node.owner], screen};
            states.push_back(xcb_get_property(connection_, 0, node.window, atoms_.wmState,
                                              XCB_GET_PROPERTY_TYPE_ANY, 0, 0));
            if (node.depth < kMaxClientDepth) subtrees.push_back(xcb_query_tree(connection_, node.window));
            else subtrees.push_back(xcb_query_tree_cookie_t{});
        }
        std::vector<Node> next;
        for (size_t k = 0; k < level.size(); ++k) {
            const Node& node = level[k];
            auto state = PropertyReply(connection_, states[k]);
            const bool isClient = state && state->type != XCB_ATOM_NONE;
            const bool hasSubtree = node.depth < kMaxClientDepth;
            if (isClient) {
                clients[node.owner].push_back(node.window);
                if (hasSubtree) xcb_discard_reply(connection_, subtrees[k].sequence);
                continue;
            }
            if (!hasSubtree) continue;
            XcbReply<xcb_query_tree_reply_t> below(xcb_query_tree_reply(connection_, subtrees[k], nullptr));
            if (!below) continue;
            const xcb_window_t* grandchildren = xcb_query_tree_children(below.get());
            const int count = xcb_query_tree_children_length(below.get());
            for (int g = 0; g < count; ++g) next.push_back({grandchildren[g], node.owner, node.depth + 1});
        }
        level = std::move(next);
    }

    std::vector<xcb_window_t> windows;
    for (size_t i = 0; i < childCount; ++i) {
        if (clients[i].empty()) windows.push_back(children[i]);
        else windows.insert(windows.end(), clients[i].begin(), clients[i].end());
    }
    return windows;
}
