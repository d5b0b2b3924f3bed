// GoogleTest before Xlib, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/window_manager.h"
#include "platform/x11/x_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

// Runs inside a private Xvfb without a window manager: the test announces one itself, the way
// window managers do, on the root window.
namespace tessarin {
namespace {

// Writes the values as a format-32 property, replacing any earlier one; Xlib passes format-32 data
// as an array of C longs, which is why the values are unsigned long.
void setLongs(Display* d, Window w, const char* property, Atom type,
              const std::vector<unsigned long>& values) {
    XChangeProperty(d, w, XInternAtom(d, property, False), type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()), int(values.size()));
}

TEST(WindowManagerDoesFullScreen, FollowsTheAnnouncementOnTheRootWindow) {
    auto display = openXDisplay();
    ASSERT_TRUE(display) << "no X display";
    Display* d = display.get();
    const Window root = DefaultRootWindow(d);
    const Atom fullScreen = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
    const Atom above = XInternAtom(d, "_NET_WM_STATE_ABOVE", False);
    // Two throwaway windows: check plays the manager's check window, and other is a different
    // window it can name instead of itself.
    const Window check = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
    const Window other = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);

    struct Case {
        const char* name;
        bool announce;
        Window named;      // the check window the root names
        Window selfNamed;  // what the check window names
        std::vector<unsigned long> supported;
        bool want;
    } cases[] = {
        {"no window manager", false, 0, 0, {}, false},
        {"full screen supported", true, check, check, {above, fullScreen}, true},
        {"full screen not listed", true, check, check, {above}, false},
        {"check window of a manager that has gone", true, check, other, {fullScreen}, false},
    };
    for (const Case& c : cases) {
        // Both root properties are deleted before each case, so one case's announcement cannot
        // answer for the next.
        XDeleteProperty(d, root, XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False));
        XDeleteProperty(d, root, XInternAtom(d, "_NET_SUPPORTED", False));
        if (c.announce) {
            setLongs(d, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, {c.named});
            // The check window names itself in the same property; when it names another window, as
            // in the last case, the announcement is stale and must count as no manager even though
            // full screen is listed.
            setLongs(d, c.named, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, {c.selfNamed});
            setLongs(d, root, "_NET_SUPPORTED", XA_ATOM, c.supported);
        }
        // XSync makes the server apply the property changes before windowManagerDoesFullScreen
        // reads them.
        XSync(d, False);
        EXPECT_EQ(windowManagerDoesFullScreen(), c.want) << c.name;
    }
    XDeleteProperty(d, root, XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False));
    XDeleteProperty(d, root, XInternAtom(d, "_NET_SUPPORTED", False));
    XDestroyWindow(d, check);
    XDestroyWindow(d, other);
    XSync(d, False);
}

TEST(AllowMinimise, AddsOrRemovesTheMinimiseFunctionOnly) {
    auto display = openXDisplay();
    ASSERT_TRUE(display) << "no X display";
    Display* d = display.get();
    const Atom hintsAtom = XInternAtom(d, "_MOTIF_WM_HINTS", False);
    // In the Motif hints, flags 3 marks both functions and decorations as given; among functions
    // 0x08 is minimise, so 0x26 (resize, move, close) becomes 0x2e. When the all-functions bit
    // 0x01 is set the other bits list exceptions, so 0x01 and 0x09 already mean with and without
    // minimise and must stay as they are.
    struct Case {
        const char* name;
        std::vector<unsigned long> hints;  // flags, functions, decorations, input mode, status
        bool allow;
        std::vector<unsigned long> want;
    } cases[] = {
        {"close, move, resize", {3, 0x26, 0x1e, 0, 0}, true, {3, 0x2e, 0x1e, 0, 0}},
        {"taken back", {3, 0x2e, 0x1e, 0, 0}, false, {3, 0x26, 0x1e, 0, 0}},
        {"all functions", {3, 0x01, 0x1e, 0, 0}, true, {3, 0x01, 0x1e, 0, 0}},
        {"all but minimise stays", {3, 0x09, 0x1e, 0, 0}, false, {3, 0x09, 0x1e, 0, 0}},
        {"functions not given", {2, 0, 0x1e, 0, 0}, true, {2, 0, 0x1e, 0, 0}},
        {"no hints", {}, true, {}},
    };
    for (const Case& c : cases) {
        const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        if (!c.hints.empty()) setLongs(d, w, "_MOTIF_WM_HINTS", hintsAtom, c.hints);
        XSync(d, False);
        allowMinimise(w, c.allow);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // Reads back at most five longs, the size of the Motif hints; when the property is absent,
        // count is zero and got stays empty.
        XGetWindowProperty(d, w, hintsAtom, 0, 5, False, AnyPropertyType, &type, &format, &count,
                           &after, &data);
        std::vector<unsigned long> got;
        if (data) {
            const auto* longs = reinterpret_cast<const unsigned long*>(data);
            got.assign(longs, longs + count);
            XFree(data);
        }
        EXPECT_EQ(got, c.want) << c.name;
        XDestroyWindow(d, w);
    }
}

}  // namespace
}  // namespace tessarin
