// The X11 window list against a real X server, bare and under openbox and kwin (TESSARIN_WINDOW_MANAGER
// names the one running): plain windows placed at known spots come back as the rectangles the
// screen shows them at (their frames, decorations included, under a window manager), topmost
// first; hidden, input-only and desktop windows and the program's own window stay out.
// GoogleTest before Xlib: Xlib's None macro would break gtest's own None.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
// clang-format on

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "capture/window_list.h"

namespace tessarin {

void PrintTo(const DesktopRect& r, std::ostream* os) {
    *os << r.width << "x" << r.height << "+" << r.left << "+" << r.top;
}

namespace {

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};

class X11WindowListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        display_.reset(XOpenDisplay(nullptr));
        ASSERT_NE(display_, nullptr);
        list_ = WindowList::create("xcb");
        ASSERT_NE(list_, nullptr);
        const char* wm = std::getenv("TESSARIN_WINDOW_MANAGER");
        managed_ = wm && *wm;
    }
    void TearDown() override {
        for (const Window w : windows_) XDestroyWindow(d(), w);
        XSync(d(), False);
    }
    Display* d() const { return display_.get(); }

    // A plain top-level window, asked for at (x, y), w x h.
    Window makeWindow(int x, int y, int w, int h, const char* type = nullptr) {
        XSetWindowAttributes a{};
        a.background_pixel = 0x336699;
        const Window win =
            XCreateWindow(d(), DefaultRootWindow(d()), x, y, unsigned(w), unsigned(h), 0,
                          CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &a);
        XSizeHints hints{};
        hints.flags = USPosition | PPosition | USSize;
        hints.x = x;
        hints.y = y;
        hints.width = w;
        hints.height = h;
        XSetWMNormalHints(d(), win, &hints);
        if (type) {
            const Atom name = XInternAtom(d(), "_NET_WM_WINDOW_TYPE", False);
            const Atom value = XInternAtom(d(), type, False);
            XChangeProperty(d(), win, name, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&value), 1);
        }
        windows_.push_back(win);
        return win;
    }

    // Maps the window and waits until the screen shows it: under a window manager, until it
    // is framed and its frame is where the window asked to be.
    void show(Window win, bool framed = true) {
        XMapWindow(d(), win);
        XSync(d(), False);
        for (int i = 0; i < 200; ++i) {
            XWindowAttributes a{};
            XGetWindowAttributes(d(), win, &a);
            if (a.map_state == IsViewable && (!managed_ || !framed || extents(win).size() == 4))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(managed_ ? 300 : 20));
    }

    std::vector<long> extents(Window win) {
        const Atom name = XInternAtom(d(), "_NET_FRAME_EXTENTS", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<long> values;
        if (XGetWindowProperty(d(), win, name, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                               &after, &data) == Success &&
            data && format == 32)
            values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
        if (data) XFree(data);
        return values;
    }

    // Where the screen shows the window: its client area on the root window, grown by the
    // window manager's frame extents (left, right, top, bottom).
    DesktopRect shownAt(Window win) {
        XWindowAttributes a{};
        XGetWindowAttributes(d(), win, &a);
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(d(), win, DefaultRootWindow(d()), 0, 0, &x, &y, &child);
        std::vector<long> e = extents(win);
        if (e.size() != 4) e = {0, 0, 0, 0};
        return {int(x - e[0]), int(y - e[2]), int(a.width + e[0] + e[1]),
                int(a.height + e[2] + e[3])};
    }

    std::vector<DesktopRect> listed(Window own = 0) { return list_->topLevelWindows(own); }

    // Brings the window to the top as a user's click would (a window manager may ignore a
    // program that raises itself), and waits until the list has it first.
    void raise(Window win) {
        if (managed_) {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = win;
            e.xclient.message_type = XInternAtom(d(), "_NET_ACTIVE_WINDOW", False);
            e.xclient.format = 32;
            e.xclient.data.l[0] = 2;  // from a pager: the user asked for it
            XSendEvent(d(), DefaultRootWindow(d()), False,
                       SubstructureRedirectMask | SubstructureNotifyMask, &e);
        } else {
            XRaiseWindow(d(), win);
        }
        XSync(d(), False);
        const DesktopRect want = shownAt(win);
        for (int i = 0; i < 120; ++i) {
            const std::vector<DesktopRect> now = listed();
            if (!now.empty() && now.front() == want) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }

    std::unique_ptr<Display, DisplayCloser> display_;
    std::unique_ptr<WindowList> list_;
    std::vector<Window> windows_;
    bool managed_ = false;
};

TEST_F(X11WindowListTest, VisibleWindowsTopmostFirstAsTheScreenShowsThem) {
    const Window lower = makeWindow(100, 80, 300, 200);
    const Window upper = makeWindow(250, 150, 201, 151);
    const Window hidden = makeWindow(600, 400, 100, 100);
    if (!managed_) {
        // Input only: nothing of it shows. (A window manager would frame it, and show that.)
        XSetWindowAttributes a{};
        const Window inputOnly = XCreateWindow(d(), DefaultRootWindow(d()), 700, 500, 50, 50, 0, 0,
                                               InputOnly, CopyFromParent, 0, &a);
        windows_.push_back(inputOnly);
        XMapWindow(d(), inputOnly);
    }
    show(lower);
    show(upper);
    (void)hidden;

    const DesktopRect lowerRect = shownAt(lower), upperRect = shownAt(upper);
    if (!managed_) {
        EXPECT_EQ(lowerRect, (DesktopRect{100, 80, 300, 200}));
        EXPECT_EQ(upperRect, (DesktopRect{250, 150, 201, 151}));
    } else {
        // Decorations: the frame is larger than the window.
        EXPECT_GT(upperRect.height, 151);
    }
    EXPECT_EQ(listed(), (std::vector<DesktopRect>{upperRect, lowerRect}));

    // Raised: the order follows the screen's stacking.
    raise(lower);
    EXPECT_EQ(listed(), (std::vector<DesktopRect>{lowerRect, upperRect}));

    // The program's own window is never listed, nor is one that was hidden again.
    EXPECT_EQ(listed(upper), (std::vector<DesktopRect>{lowerRect}));
    XUnmapWindow(d(), lower);
    XSync(d(), False);
    std::this_thread::sleep_for(std::chrono::milliseconds(managed_ ? 300 : 20));
    EXPECT_EQ(listed(), (std::vector<DesktopRect>{upperRect}));
}

TEST_F(X11WindowListTest, DesktopBackgroundIsNoWindowUnderAWindowManager) {
    if (!managed_) GTEST_SKIP() << "only a window manager tells what a desktop window is";
    const Window background = makeWindow(0, 0, 640, 480, "_NET_WM_WINDOW_TYPE_DESKTOP");
    const Window plain = makeWindow(50, 60, 120, 90);
    show(background, false);
    show(plain);
    EXPECT_EQ(listed(), (std::vector<DesktopRect>{shownAt(plain)}));
}

}  // namespace
}  // namespace tessarin
