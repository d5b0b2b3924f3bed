#include "capture/x11/x11_window_list.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <set>
#include <string_view>

namespace tessarin {

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// A reply, or nothing when the server answered with an error (a window that went away). The
// error is read through its address, after the reply call has filled it in.
template <class T>
Reply<T> replyOf(T* reply, xcb_generic_error_t** error) {
    std::free(*error);
    *error = nullptr;
    return Reply<T>(reply);
}

// The atoms of the names, asked for together (made where the server has none yet, so that a
// property request never names no atom); XCB_ATOM_NONE when the server did not answer.
template <std::size_t N>
std::array<xcb_atom_t, N> internAtoms(xcb_connection_t* c,
                                      const std::array<std::string_view, N>& names) {
    std::array<xcb_intern_atom_cookie_t, N> cookies;
    for (std::size_t i = 0; i < N; ++i)
        cookies[i] = xcb_intern_atom(c, 0, std::uint16_t(names[i].size()), names[i].data());
    std::array<xcb_atom_t, N> atoms;
    for (std::size_t i = 0; i < N; ++i) {
        xcb_generic_error_t* error = nullptr;
        Reply<xcb_intern_atom_reply_t> reply =
            replyOf(xcb_intern_atom_reply(c, cookies[i], &error), &error);
        atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    return atoms;
}

// A window's 32-bit property as values; empty when it has none of that type.
std::vector<std::uint32_t> valuesOf(xcb_connection_t* c, xcb_get_property_cookie_t cookie,
                                    xcb_atom_t type) {
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_property_reply_t> reply =
        replyOf(xcb_get_property_reply(c, cookie, &error), &error);
    if (!reply || reply->type != type || reply->format != 32) return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::vector<std::uint32_t>(values, values + std::max(count, 0));
}

xcb_get_property_cookie_t askProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name,
                                      xcb_atom_t type, std::uint32_t longs) {
    return xcb_get_property(c, 0, window, name, type, 0, longs);
}

// For each window, the child of the root that holds it (the window itself when the root is its
// parent); XCB_NONE where the chain breaks. One round trip a level, for all windows at once.
std::vector<xcb_window_t> topLevelsOf(xcb_connection_t* c, xcb_window_t root,
                                      const std::vector<xcb_window_t>& windows) {
    constexpr int kMaxDepth = 16;  // window managers nest two or three levels deep
    std::vector<xcb_window_t> current = windows;
    std::vector<xcb_window_t> found(windows.size(), XCB_NONE);
    std::vector<bool> open(windows.size(), true);
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        std::vector<xcb_query_tree_cookie_t> cookies(windows.size());
        bool any = false;
        for (std::size_t i = 0; i < windows.size(); ++i) {
            if (!open[i]) continue;
            cookies[i] = xcb_query_tree(c, current[i]);
            any = true;
        }
        if (!any) break;
        for (std::size_t i = 0; i < windows.size(); ++i) {
            if (!open[i]) continue;
            xcb_generic_error_t* error = nullptr;
            Reply<xcb_query_tree_reply_t> tree =
                replyOf(xcb_query_tree_reply(c, cookies[i], &error), &error);
            if (!tree || tree->parent == XCB_NONE) {
                open[i] = false;
            } else if (tree->parent == root) {
                found[i] = current[i];
                open[i] = false;
            } else {
                current[i] = tree->parent;
            }
        }
    }
    return found;
}

}  // namespace

std::unique_ptr<X11WindowList> X11WindowList::open() {
    int screenNumber = 0;
    XcbConnectionPtr connection(xcb_connect(nullptr, &screenNumber));
    if (!connection || xcb_connection_has_error(connection.get())) return nullptr;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
    if (it.rem <= 0 || !it.data) return nullptr;
    const xcb_window_t root = it.data->root;
    return std::unique_ptr<X11WindowList>(new X11WindowList(std::move(connection), root));
}

X11WindowList::X11WindowList(XcbConnectionPtr connection, xcb_window_t root)
    : connection_(std::move(connection)), root_(root) {}

std::vector<DesktopRect> X11WindowList::topLevelWindows(std::uintptr_t ownWindow) {
    xcb_connection_t* c = connection_.get();
    if (xcb_connection_has_error(c)) return {};
    const auto [clientList, windowType, desktopType, gtkExtents] =
        internAtoms<4>(c, {"_NET_CLIENT_LIST", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DESKTOP",
                           "_GTK_FRAME_EXTENTS"});

    // The root's children, bottom first, with their state and outer rectangles: every request
    // is sent before the first answer is read.
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_query_tree_reply_t> tree =
        replyOf(xcb_query_tree_reply(c, xcb_query_tree(c, root_), &error), &error);
    if (!tree) return {};
    const xcb_window_t* childIds = xcb_query_tree_children(tree.get());
    const std::vector<xcb_window_t> children(
        childIds, childIds + std::max(xcb_query_tree_children_length(tree.get()), 0));
    std::vector<xcb_get_window_attributes_cookie_t> attributeCookies;
    std::vector<xcb_get_geometry_cookie_t> geometryCookies;
    attributeCookies.reserve(children.size());
    geometryCookies.reserve(children.size());
    for (const xcb_window_t w : children) {
        attributeCookies.push_back(xcb_get_window_attributes(c, w));
        geometryCookies.push_back(xcb_get_geometry(c, w));
    }
    const xcb_get_property_cookie_t clientsCookie =
        askProperty(c, root_, clientList, XCB_ATOM_WINDOW, 1u << 16);

    struct Child {
        bool shown = false;
        DesktopRect rect;
    };
    std::vector<Child> state(children.size());
    for (std::size_t i = 0; i < children.size(); ++i) {
        Reply<xcb_get_window_attributes_reply_t> attributes =
            replyOf(xcb_get_window_attributes_reply(c, attributeCookies[i], &error), &error);
        Reply<xcb_get_geometry_reply_t> geometry =
            replyOf(xcb_get_geometry_reply(c, geometryCookies[i], &error), &error);
        if (!attributes || !geometry) continue;
        state[i].shown = attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                         attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
        const int border = geometry->border_width;
        state[i].rect = {geometry->x, geometry->y, geometry->width + 2 * border,
                         geometry->height + 2 * border};
    }
    const std::vector<std::uint32_t> clientValues = valuesOf(c, clientsCookie, XCB_ATOM_WINDOW);
    const std::vector<xcb_window_t> clients(clientValues.begin(), clientValues.end());

    // Under a window manager: the frames of its windows, less desktop backgrounds, and the
    // shadow margins of client-side decorations.
    std::set<xcb_window_t> managed;
    std::map<xcb_window_t, std::vector<std::uint32_t>> margins;
    if (!clients.empty()) {
        std::vector<xcb_get_property_cookie_t> typeCookies, extentCookies;
        for (const xcb_window_t w : clients) {
            typeCookies.push_back(askProperty(c, w, windowType, XCB_ATOM_ATOM, 32));
            extentCookies.push_back(askProperty(c, w, gtkExtents, XCB_ATOM_CARDINAL, 4));
        }
        const std::vector<xcb_window_t> frames = topLevelsOf(c, root_, clients);
        for (std::size_t i = 0; i < clients.size(); ++i) {
            const std::vector<std::uint32_t> types = valuesOf(c, typeCookies[i], XCB_ATOM_ATOM);
            std::vector<std::uint32_t> extents = valuesOf(c, extentCookies[i], XCB_ATOM_CARDINAL);
            if (frames[i] == XCB_NONE) continue;
            if (std::find(types.begin(), types.end(), desktopType) != types.end()) continue;
            managed.insert(frames[i]);
            if (extents.size() == 4) margins[frames[i]] = std::move(extents);
        }
    }
    xcb_window_t ownTop = XCB_NONE;
    if (ownWindow != 0) ownTop = topLevelsOf(c, root_, {xcb_window_t(ownWindow)}).front();

    std::vector<DesktopRect> windows;
    for (std::size_t k = children.size(); k-- > 0;) {
        const xcb_window_t w = children[k];
        if (!state[k].shown || w == ownTop) continue;
        if (!clients.empty() && !managed.count(w)) continue;
        DesktopRect r = state[k].rect;
        if (const auto m = margins.find(w); m != margins.end()) {
            // left, right, top, bottom; never more than the window itself
            const std::int64_t l = m->second[0], rt = m->second[1], t = m->second[2],
                               b = m->second[3];
            if (l + rt < r.width && t + b < r.height) {
                r = {std::int32_t(r.left + l), std::int32_t(r.top + t),
                     std::int32_t(r.width - l - rt), std::int32_t(r.height - t - b)};
            }
        }
        if (r.width > 0 && r.height > 0) windows.push_back(r);
    }
    return windows;
}

}  // namespace tessarin
