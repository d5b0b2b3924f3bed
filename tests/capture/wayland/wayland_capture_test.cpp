/*
 * Tests the Wayland capture back-end. A fake compositor offers no screen copy, and the test checks
 * it is asked only once however many capture objects are made. Pure helpers are checked too:
 * placing an output's rectangle and copying shared-memory pixels across formats and flipped rows.
 * A capture object is still returned, but not created, when no screen can be copied. The fake
 * compositor runs its display loop on its own thread and counts clients through a created-client
 * listener.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <wayland-server-core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "capture/desktop_duplication.h"
#include "capture/wayland/wayland_graphics_api.h"
#include "capture/wayland/wayland_outputs.h"

namespace tessarin {
namespace {

// A compositor with no globals of its own (no screen copy, as GNOME's and KWin's), on its own
// thread, that counts the clients that connect to it.
class FakeCompositor {
  public:
    FakeCompositor() {
        // wl_display_add_socket_auto places its socket under XDG_RUNTIME_DIR, so when that is
        // unset the test's temporary directory stands in rather than leaving the socket unmade.
        if (!getenv("XDG_RUNTIME_DIR")) setenv("XDG_RUNTIME_DIR", ::testing::TempDir().c_str(), 1);
        display_ = wl_display_create();
        socket_ = wl_display_add_socket_auto(display_);
        // The notify runs on the compositor's thread while clients() is read from the test's
        // thread, hence the atomic counter.
        created_.listener.notify = [](wl_listener* listener, void*) {
            // The listener is the first member of Counter.
            ++reinterpret_cast<Counter*>(listener)->clients;
        };
        wl_display_add_client_created_listener(display_, &created_.listener);
        thread_ = std::thread([this] { wl_display_run(display_); });
    }
    ~FakeCompositor() {
        // Terminate ends wl_display_run, and the thread is joined before destroy so the display is
        // never freed while its loop may still touch it.
        wl_display_terminate(display_);
        thread_.join();
        wl_display_destroy(display_);
    }
    FakeCompositor(const FakeCompositor&) = delete;
    FakeCompositor& operator=(const FakeCompositor&) = delete;

    // socket_ stays null when no socket could be added; an empty string then lets the test fail on
    // it.
    std::string socket() const { return socket_ ? socket_ : ""; }
    int clients() const { return created_.clients; }

  private:
    struct Counter {
        wl_listener listener{};
        std::atomic<int> clients{0};
    };
    wl_display* display_ = nullptr;
    const char* socket_ = nullptr;
    Counter created_;
    std::thread thread_;
};

TEST(WaylandCompositor, WithoutScreenCopyAskedOncePerRun) {
    FakeCompositor compositor;
    ASSERT_FALSE(compositor.socket().empty());
    setenv("WAYLAND_DISPLAY", compositor.socket().c_str(), 1);
    // Every capture key press makes a capture object; only the first asks the compositor.
    for (int press = 0; press < 3; ++press) {
        DesktopDuplication capture(makeWaylandGraphicsApi(), 0, {0, 0, 640, 480});
        EXPECT_FALSE(capture.isCreated()) << press;
    }
    EXPECT_EQ(compositor.clients(), 1);
    unsetenv("WAYLAND_DISPLAY");
}

TEST(WaylandMonitorRect, LogicalPlaceAndDevicePixels) {
    struct Case {
        const char* name;
        WaylandOutputInfo output;
        DesktopRect want;
    };
    // The place comes from the logical rectangle when there is one, otherwise from the output's
    // own x and y; the size is always device pixels, e.g. logical {1920, 0, 1920, 1080} at 3840 x
    // 2160 gives {1920, 0, 3840, 2160}.
    const std::vector<Case> cases = {
        {"scale 1", {"A", 1920, 1080, 1, 0, 0, DesktopRect{0, 0, 1920, 1080}}, {0, 0, 1920, 1080}},
        {"scale 2 right of another",
         {"B", 3840, 2160, 2, 0, 0, DesktopRect{1920, 0, 1920, 1080}},
         {1920, 0, 3840, 2160}},
        {"no xdg-output", {"C", 1280, 1024, 1, 1920, 56, std::nullopt}, {1920, 56, 1280, 1024}},
        {"scale 0 read as 1",
         {"D", 800, 600, 0, 0, 0, DesktopRect{0, 0, 800, 600}},
         {0, 0, 800, 600}},
    };
    for (const Case& c : cases) EXPECT_EQ(waylandMonitorRect(c.output), c.want) << c.name;
}

TEST(ShmPicture, FormatsAndRowOrder) {
    // Two rows of two pixels, with a stride wider than the row; each byte says where it came from.
    const std::uint32_t stride = 12;
    // Bytes 0..23 with a 12-byte stride: row 0 uses bytes 0..7 and row 1 bytes 12..19, and the
    // four bytes after each row are padding that must be skipped.
    std::array<std::uint8_t, 24> source{};
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = std::uint8_t(i);
    struct Case {
        const char* name;
        std::uint32_t format;
        bool yInverted;
        std::array<std::uint8_t, 16> want;
    };
    const std::uint32_t xbgr = 0x34324258;  // 'XB24'
    const std::vector<Case> cases = {
        {"XRGB8888", 1, false, {0, 1, 2, 255, 4, 5, 6, 255, 12, 13, 14, 255, 16, 17, 18, 255}},
        {"ARGB8888 upside down",
         0,
         true,
         {12, 13, 14, 255, 16, 17, 18, 255, 0, 1, 2, 255, 4, 5, 6, 255}},
        {"XBGR8888", xbgr, false, {2, 1, 0, 255, 6, 5, 4, 255, 14, 13, 12, 255, 18, 17, 16, 255}},
    };
    for (const Case& c : cases) {
        std::array<std::uint8_t, 16> out{};
        // The output is packed at 8 bytes per row, and its fourth byte of each pixel is set to
        // 255.
        copyShmPicture(source.data(), stride, 2, 2, shmLayout(c.format), c.yInverted, out.data());
        EXPECT_EQ(out, c.want) << c.name;
    }
    EXPECT_EQ(shmLayout(0x36314752), ShmLayout::Unsupported);  // 'RG16'
}

TEST(WaylandCapture, NotCreatedWithoutAScreenToCopy) {
    struct Case {
        const char* name;
        const char* waylandDisplay;
        const char* uiPlatform;
    };
    const Case cases[] = {
        {"no compositor behind the socket name", "tessarin-test-no-such-socket", "wayland"},
        {"windows on XWayland", "wayland-0", "xcb"},
    };
    for (const Case& c : cases) {
        setenv("WAYLAND_DISPLAY", c.waylandDisplay, 1);
        auto capture = DesktopDuplication::createForMonitor(0, {0, 0, 640, 480}, c.uiPlatform);
        ASSERT_NE(capture, nullptr) << c.name;
        EXPECT_FALSE(capture->isCreated()) << c.name;
        EXPECT_EQ(capture->lastFrame(), nullptr) << c.name;
    }
    // Unset so later tests don't connect to a socket name left from these cases.
    unsetenv("WAYLAND_DISPLAY");
}

}  // namespace
}  // namespace tessarin
