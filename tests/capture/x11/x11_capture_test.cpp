// The X11 back-end against a real X server (a private Xvfb): known pictures painted on the
// root window are captured pixel for pixel, and "new frame" follows the damage reports.
// GoogleTest before Xlib: Xlib's None macro would break gtest's own None.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>
// clang-format on

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "capture/desktop_duplication.h"
#include "capture/x11/x11_error_trap.h"
#include "capture/x11/x11_grab_cache.h"
#include "capture/x11/x11_graphics_api.h"
#include "capture/x11/x11_shm_segment.h"

namespace tessarin {
namespace {

// Deleter for the display handle, so the connection is closed with XCloseDisplay when its owner
// goes; unique_ptr only calls it for a non-null pointer, so a failed XOpenDisplay leaves nothing
// to close.
struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// A 24-bit colour that differs from its neighbours in every channel.
std::uint32_t patternColour(int x, int y) {
    // Red, green and blue each come from a different mix of x and y, masked to one byte; the top
    // byte stays zero and expectPattern adds the opaque alpha. Example: (10, 20) gives red
    // (70+60)&0xFF = 0x82, green 10^20 = 0x1E, blue 3+100 = 0x67, so 0x821E67.
    return static_cast<std::uint32_t>(((x * 7 + y * 3) & 0xFF) << 16 | ((x ^ y) & 0xFF) << 8 |
                                      ((x / 3 + y * 5) & 0xFF));
}

// The test's own connection to the server that DISPLAY names, used to draw known pictures on the
// root window and read its geometry. The pointer is null when no server answers, and
// X11Capture::SetUp stops on that.
class X11Screen {
  public:
    X11Screen() : display_(XOpenDisplay(nullptr)) {}
    Display* get() const { return display_.get(); }
    // The whole root window of the default screen, which can span several monitors, as in the
    // two-monitor run.
    int width() const { return DisplayWidth(get(), DefaultScreen(get())); }
    int height() const { return DisplayHeight(get(), DefaultScreen(get())); }

    // Paints the pattern over the whole root window and waits until the server did it.
    void paintPattern() {
        const int w = width(), h = height();
        // The image is made with no pixel memory and a bytes_per_line of 0, so Xlib works out the
        // row length from the width and the 32-bit padding; the rows are then allocated with that
        // length.
        XImage* image = XCreateImage(get(), DefaultVisual(get(), 0), 24, ZPixmap, 0, nullptr,
                                     static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
        ASSERT_NE(image, nullptr);
        image->data =
            static_cast<char*>(std::malloc(static_cast<std::size_t>(image->bytes_per_line) * h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) XPutPixel(image, x, y, patternColour(x, y));
        XPutImage(get(), root(), DefaultGC(get(), 0), image, 0, 0, 0, 0, static_cast<unsigned>(w),
                  static_cast<unsigned>(h));
        XDestroyImage(image);  // frees the pixels too
        // Waits until the server has drawn the picture, so any capture made after this returns
        // sees it.
        XSync(get(), False);
    }

    void fill(int x, int y, int w, int h, unsigned long colour) {
        XSetForeground(get(), DefaultGC(get(), 0), colour);
        XFillRectangle(get(), root(), DefaultGC(get(), 0), x, y, static_cast<unsigned>(w),
                       static_cast<unsigned>(h));
        // Sets the shared default GC back to black after the fill, so later drawing with that GC
        // does not pick up this colour.
        XSetForeground(get(), DefaultGC(get(), 0), BlackPixel(get(), 0));
        XSync(get(), False);
    }

    void movePointer(int x, int y) {
        // With None as the source window, the pointer jumps to absolute root coordinates.
        XWarpPointer(get(), None, root(), 0, 0, 0, 0, x, y);
        XSync(get(), False);
    }

    bool hasShm() { return XShmQueryExtension(get()); }
    int monitorCount() {
        int n = 0;
        // Only the number of active monitors is needed, so the list is freed at once; n stays 0
        // when the call returns nothing.
        XRRMonitorInfo* m = XRRGetMonitors(get(), root(), True, &n);
        if (m) XRRFreeMonitors(m);
        return n;
    }

  private:
    Window root() const { return DefaultRootWindow(get()); }
    DisplayPtr display_;
};

// Row y begins y * pitch bytes into the bitmap, and each pixel takes 4 bytes. memcpy reads them
// without any alignment assumption, giving a host-order value that is compared with 0xAARRGGBB
// constants.
std::uint32_t pixelAt(const Bitmap& b, int x, int y) {
    std::uint32_t p;
    std::memcpy(&p, b.constBits() + y * b.pitch() + x * 4, 4);
    return p;
}

// Every pixel equals the pattern at the monitor's position on the root, opaque.
void expectPattern(const Bitmap& bitmap, const DesktopRect& monitor) {
    // The sizes are checked before the loop, so the pixel reads never go past the bitmap.
    ASSERT_EQ(bitmap.width(), monitor.width);
    ASSERT_EQ(bitmap.height(), monitor.height);
    for (int y = 0; y < monitor.height; ++y)
        for (int x = 0; x < monitor.width; ++x)
            ASSERT_EQ(pixelAt(bitmap, x, y),
                      0xFF000000u | patternColour(monitor.left + x, monitor.top + y))
                << "pixel " << x << "," << y;
}

// Shared-memory segments this process has attached.
int sharedMemorySegments() {
    // Each attached System V shared memory segment shows up as one mapping with SYSV in its name,
    // so counting those lines counts the attached segments.
    std::ifstream in("/proc/self/maps");
    int segments = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find("SYSV") != std::string::npos) ++segments;
    return segments;
}

class X11Capture : public ::testing::Test {
  protected:
    void SetUp() override {
        // The whole root window, starting at the origin, is the monitor under test in the
        // one-monitor runs.
        ASSERT_NE(screen.get(), nullptr) << "no X display";
        screenRect = {0, 0, screen.width(), screen.height()};
    }
    X11Screen screen;
    DesktopRect screenRect;
};

struct MethodCase {
    const char* name;
    X11GrabMethod method;
};
// Every method-looped test takes each grab method in turn. The reuse test takes only the first two
// entries, the ones that use shared memory.
const MethodCase kMethods[] = {
    {"RENDER into shared pixmaps (handed over)", X11GrabMethod::Best},
    {"XShmGetImage and copy", X11GrabMethod::SharedImage},
    {"XGetImage and copy", X11GrabMethod::GetImage},
};

TEST_F(X11Capture, TakesTheMonitorPixelForPixelAndOpaque) {
    // The test needs MIT-SHM, so the first two entries really take their shared-memory paths.
    ASSERT_TRUE(screen.hasShm());
    screen.paintPattern();
    for (const auto& m : kMethods) {
        SCOPED_TRACE(m.name);
        DesktopDuplication capture(makeX11GraphicsApi(m.method), 0, screenRect);
        ASSERT_TRUE(capture.isCreated());
        // A frame exists as soon as the object is created, before any takeFrame.
        ASSERT_NE(capture.lastFrame(), nullptr);
        ASSERT_TRUE(capture.takeFrame());
        expectPattern(*capture.lastFrame(), screenRect);
    }
}

TEST_F(X11Capture, NewFrameOnlyAfterTheMonitorWasDrawnOn) {
    for (const auto& m : kMethods) {
        SCOPED_TRACE(m.name);
        screen.paintPattern();
        DesktopDuplication capture(makeX11GraphicsApi(m.method), 0, screenRect);
        ASSERT_TRUE(capture.isCreated());
        ASSERT_TRUE(capture.takeFrame());  // the first call always delivers the picture
        // Nothing was drawn since the first picture, so there is no new frame.
        EXPECT_FALSE(capture.takeFrame());
        screen.movePointer(100, 100);
        screen.movePointer(700, 400);
        EXPECT_FALSE(capture.takeFrame()) << "pointer movement alone is no new frame";
        // The picture still matches the pattern after the pointer moved, so the pointer is not
        // drawn into it.
        expectPattern(*capture.lastFrame(), screenRect);

        // The 3x2 fill covers x 10..12 and y 20..21, so (12,21) is its last pixel and (13,21) the
        // first one outside it, which must keep the pattern.
        screen.fill(10, 20, 3, 2, 0x123456);
        ASSERT_TRUE(capture.takeFrame());
        EXPECT_EQ(pixelAt(*capture.lastFrame(), 12, 21), 0xFF123456u);
        EXPECT_EQ(pixelAt(*capture.lastFrame(), 13, 21), 0xFF000000u | patternColour(13, 21));
        EXPECT_FALSE(capture.takeFrame());
        screen.fill(10, 20, 3, 2, 0x654321);  // a third picture: the buffers take turns
        ASSERT_TRUE(capture.takeFrame());
        EXPECT_EQ(pixelAt(*capture.lastFrame(), 10, 20), 0xFF654321u);
        // (9,20) lies just left of the fill; checking it shows that the buffer taking its turn
        // holds the whole current picture, not only the changed rectangle.
        EXPECT_EQ(pixelAt(*capture.lastFrame(), 9, 20), 0xFF000000u | patternColour(9, 20));
    }
}

TEST_F(X11Capture, NoDisplayOrNoMonitorIsNotCreated) {
    // monitorCount() is one past the last index, and {-5,-5,1,1} lies on no monitor, so neither
    // the index nor the rectangle finds one.
    auto pastLast = DesktopDuplication::createForMonitor(screen.monitorCount(), {-5, -5, 1, 1});
    EXPECT_FALSE(pastLast->isCreated());
    EXPECT_EQ(pastLast->lastFrame(), nullptr);

    // DISPLAY is copied before setenv changes it, and it is put back before the checks, so a
    // failed check cannot leave later tests on the wrong display.
    const std::string display = std::getenv("DISPLAY");
    setenv("DISPLAY", ":32767", 1);
    auto noDisplay = DesktopDuplication::createForMonitor(0, screenRect);
    setenv("DISPLAY", display.c_str(), 1);
    EXPECT_FALSE(noDisplay->isCreated());
    EXPECT_EQ(noDisplay->lastFrame(), nullptr);
}

// Run under the sanitizers: nothing of a thousand captures stays behind, shared memory included.
// (Its own small Xvfb keeps it quick.)
TEST_F(X11Capture, ThousandCyclesLeaveNothingBehind) {
    // Parked buffers from earlier tests are freed first, so the baseline counts none of them.
    X11GrabCache::drop();
    const int segments = sharedMemorySegments();
    for (int i = 0; i < 1000; ++i) {
        auto capture = DesktopDuplication::createForMonitor(0, screenRect);
        ASSERT_TRUE(capture->isCreated());
        // Every hundredth cycle draws a pixel, but takeFrame must return true in every cycle
        // either way, since each object is new and its first call delivers the picture.
        if (i % 100 == 0) screen.fill(i % 200, 0, 1, 1, static_cast<unsigned long>(i));
        ASSERT_TRUE(capture->takeFrame());
    }
    // What stays is the last object's buffers, parked for the next object, and only them.
    const int parked = sharedMemorySegments() - segments;
    // One or two segments above the baseline may remain, the parked buffers of the last object;
    // after drop the count must return exactly to the baseline.
    EXPECT_GE(parked, 1);
    EXPECT_LE(parked, 2);
    X11GrabCache::drop();
    EXPECT_EQ(sharedMemorySegments(), segments);
}

// Sets the first RandR monitor to a rectangle, taking over the screen's one output, while it
// lives.
class MonitorOverride {
  public:
    // When the server reports no screen resources or no output, nothing is set and name_ stays 0,
    // so the destructor deletes no monitor. The physical size is a quarter of the pixel size, e.g.
    // 1600 pixels give 400 mm.
    MonitorOverride(X11Screen& screen, int w, int h) : screen_(screen) {
        XRRScreenResources* res = XRRGetScreenResources(screen_.get(), root());
        if (!res || res->noutput < 1) return;
        XRRMonitorInfo* m = XRRAllocateMonitor(screen_.get(), 1);
        m->name = XInternAtom(screen_.get(), "tessarin-test", False);
        m->primary = True;
        m->width = w;
        m->height = h;
        m->mwidth = w / 4;
        m->mheight = h / 4;
        m->outputs[0] = res->outputs[0];
        XRRSetMonitor(screen_.get(), root(), m);
        // The atom is kept after the client-side record is freed; the destructor deletes the
        // monitor by that name.
        name_ = m->name;
        XRRFreeMonitors(m);
        XRRFreeScreenResources(res);
        XSync(screen_.get(), False);
    }
    ~MonitorOverride() {
        // The test monitor is removed and the server synced, so later objects see the screen's own
        // monitors again.
        if (name_) XRRDeleteMonitor(screen_.get(), root(), name_);
        XSync(screen_.get(), False);
    }

  private:
    Window root() const { return DefaultRootWindow(screen_.get()); }
    X11Screen& screen_;
    Atom name_ = 0;
};

TEST_F(X11Capture, NextObjectReusesTheBuffersAndStillTakesTheCurrentPicture) {
    for (const auto& m : {kMethods[0], kMethods[1]}) {
        SCOPED_TRACE(m.name);
        // Each round starts with no parked buffers, so the segment counts below belong to this
        // round alone.
        X11GrabCache::drop();
        screen.paintPattern();
        int segments = 0;
        {
            DesktopDuplication first(makeX11GraphicsApi(m.method), 0, screenRect);
            ASSERT_TRUE(first.takeFrame());
            // Counted while the first object is alive; the same count after it is gone shows its
            // segments stayed attached, parked.
            segments = sharedMemorySegments();
        }
        EXPECT_EQ(sharedMemorySegments(), segments) << "the buffers are parked";

        screen.fill(10, 20, 3, 2, 0x123456);  // drawn while no object watches
        // The reuse counter must grow by exactly one when the second object takes the parked
        // buffers.
        const auto reuses = X11GrabCache::reuses();
        {
            DesktopDuplication second(makeX11GraphicsApi(m.method), 0, screenRect);
            ASSERT_TRUE(second.takeFrame());
            EXPECT_EQ(X11GrabCache::reuses(), reuses + 1);
            EXPECT_EQ(sharedMemorySegments(), segments) << "no new buffer";
            // The fill drawn while no object existed shows up in the reused buffers, so the first
            // takeFrame reads the current picture rather than trusting the old contents.
            EXPECT_EQ(pixelAt(*second.lastFrame(), 12, 21), 0xFF123456u);
            EXPECT_EQ(pixelAt(*second.lastFrame(), 13, 21), 0xFF000000u | patternColour(13, 21));
            EXPECT_FALSE(second.takeFrame());
            screen.fill(10, 20, 3, 2, 0x654321);
            ASSERT_TRUE(second.takeFrame());
            EXPECT_EQ(pixelAt(*second.lastFrame(), 10, 20), 0xFF654321u);
        }

        // The monitor changed size: its buffers no longer fit and go, the new ones are right.
        const DesktopRect half{0, 0, screen.width() / 2, screen.height() / 2};
        screen.paintPattern();
        {
            // The override monitor starts at the root origin, so screenRect's top-left finds it.
            // Its half size no longer fits the parked buffers: the reuse count stays where it was
            // and the frame has the smaller size, e.g. 512x384 on a 1024x768 root.
            MonitorOverride smaller(screen, half.width, half.height);
            DesktopDuplication third(makeX11GraphicsApi(m.method), 0, screenRect);
            ASSERT_TRUE(third.takeFrame());
            EXPECT_EQ(X11GrabCache::reuses(), reuses + 1);
            expectPattern(*third.lastFrame(), half);
        }
        // Frees the buffers this round left parked, so the next method starts without them.
        X11GrabCache::drop();
    }
}

// A parked connection whose server went away is freed without ending the process.
TEST_F(X11Capture, ParkedConnectionOfAServerThatWentAwayIsDropped) {
    // Xvfb -displayfd picks a free display number and writes it to this pipe. The parent closes
    // its own write end, so read returns once the server has written, or ends if the server dies
    // first.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", nullptr};
    pid_t server = 0;
    ASSERT_EQ(
        posix_spawnp(&server, "Xvfb", nullptr, nullptr, const_cast<char* const*>(argv), environ),
        0);
    close(fds[1]);
    char number[16] = {};
    // At most 15 bytes are read into the zeroed 16-byte buffer, so it stays terminated; strcspn
    // then cuts at the newline, turning e.g. "5\n" into ":5".
    ASSERT_GT(read(fds[0], number, sizeof number - 1), 0);
    close(fds[0]);

    const std::string display = std::getenv("DISPLAY");
    setenv("DISPLAY", (":" + std::string(number, std::strcspn(number, "\n"))).c_str(), 1);
    {
        auto other = DesktopDuplication::createForMonitor(0, screenRect);
        // This object is created and destroyed while the extra server runs, so its connection is
        // parked.
        EXPECT_TRUE(other->isCreated() && other->takeFrame());
    }
    // The server is ended and reaped before the next object, so that object finds it gone; the
    // test then goes on in the same process, showing the parked connection was let go without
    // ending the process.
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    auto again = DesktopDuplication::createForMonitor(0, screenRect);
    EXPECT_FALSE(again->isCreated());
    // Back on the test's own server, a fresh capture must still deliver the exact pattern.
    setenv("DISPLAY", display.c_str(), 1);

    screen.paintPattern();
    auto capture = DesktopDuplication::createForMonitor(0, screenRect);
    ASSERT_TRUE(capture->isCreated());
    ASSERT_TRUE(capture->takeFrame());
    expectPattern(*capture->lastFrame(), screenRect);
}

// A handler that does nothing. It marks which handler was installed, so the test can tell that the
// traps put it back.
int countingHandler(Display*, XErrorEvent*) {
    return 0;
}

TEST_F(X11Capture, ErrorTrapCatchesRefusedRequestsAndRestoresTheHandler) {
    // XSetErrorHandler returns the handler it replaces, which is kept to restore at the end.
    const XErrorHandler before = XSetErrorHandler(countingHandler);
    {
        X11ErrorTrap trap(screen.get());
        // An id this client never created, so the server answers with an error that the trap must
        // record.
        XFreePixmap(screen.get(), 0x1234567);  // no such pixmap: BadPixmap
        EXPECT_TRUE(trap.failed());
    }
    {
        X11ErrorTrap trap(screen.get());
        // A new trap with no failed request reports nothing, so the first trap's error does not
        // carry over.
        EXPECT_FALSE(trap.failed());
    }
    // Swapping the old handler back returns the marker, so both traps reinstated the handler that
    // was there before them.
    EXPECT_EQ(XSetErrorHandler(before), countingHandler);
}

// Xvfb with --tcp: a client that reaches the server over TCP, as from another machine, has its
// shared memory refused. That refusal ends nowhere but in the trap (Xlib's default handler,
// which ends the process, is the program's own here), and the capture still works.
int errorsSeen = 0;
int countErrors(Display*, XErrorEvent*) {
    ++errorsSeen;
    return 0;
}

TEST_F(X11Capture, RemoteServerRefusesSharedMemoryQuietly) {
    const std::string display = std::getenv("DISPLAY");
    const std::string remote = "127.0.0.1" + display.substr(display.find(':'));
    DisplayPtr tcp(XOpenDisplay(remote.c_str()));
    ASSERT_NE(tcp, nullptr) << "no TCP connection to " << remote << " (Xvfb without --tcp?)";
    ASSERT_TRUE(XShmQueryExtension(tcp.get()));
    const XErrorHandler before = XSetErrorHandler(countErrors);
    errorsSeen = 0;
    // Syncing after the refused create makes any late error for it reach the handler before the
    // count is checked.
    EXPECT_EQ(X11ShmSegment::create(tcp.get(), 4096), nullptr);
    XSync(tcp.get(), False);
    EXPECT_EQ(errorsSeen, 0) << "an X error of the refused segment reached the program";

    screen.paintPattern();
    // Every capture object now connects over TCP, so each of the three methods runs with shared
    // memory refused and must still give the exact pattern.
    setenv("DISPLAY", remote.c_str(), 1);
    for (const auto& m : kMethods) {
        SCOPED_TRACE(m.name);
        DesktopDuplication capture(makeX11GraphicsApi(m.method), 0, screenRect);
        ASSERT_TRUE(capture.isCreated());
        ASSERT_TRUE(capture.takeFrame());
        expectPattern(*capture.lastFrame(), screenRect);
    }
    setenv("DISPLAY", display.c_str(), 1);
    // A second sync delivers any error the captures' requests may still produce.
    XSync(tcp.get(), False);
    EXPECT_EQ(errorsSeen, 0);
    XSetErrorHandler(before);
}

// Xvfb with --screen 3200x1080x24 and monitors 1920x1080+0+0 and 1280x1024+1920+0.
TEST_F(X11Capture, TwoMonitorsRightOneByIndexOrByRectangle) {
    ASSERT_EQ(screen.monitorCount(), 2);
    const DesktopRect right{1920, 0, 1280, 1024};
    screen.paintPattern();
    // Index 1 with a rectangle on no monitor: the right monitor is found by its index.
    auto byIndex = DesktopDuplication::createForMonitor(1, {-5, -5, 1, 1});
    ASSERT_TRUE(byIndex->isCreated());
    ASSERT_TRUE(byIndex->takeFrame());
    expectPattern(*byIndex->lastFrame(), right);

    // Index 0 names the left monitor, but the rectangle's top-left lies on the right one, and the
    // picture is the right monitor's.
    auto byRect = DesktopDuplication::createForMonitor(0, right);
    ASSERT_TRUE(byRect->isCreated());
    ASSERT_TRUE(byRect->takeFrame());
    expectPattern(*byRect->lastFrame(), right);

    // Damage only on the left monitor gives the right monitor's capture no new frame.
    screen.fill(100, 100, 50, 50, 0xFF0000);  // on the left monitor only
    EXPECT_FALSE(byRect->takeFrame());
    // Root (1925, 1000) is bitmap (5, 1000) on the right monitor, inside its 1024 rows.
    screen.fill(1920 + 5, 1000, 2, 2, 0x00FF00);  // on the right one
    ASSERT_TRUE(byRect->takeFrame());
    EXPECT_EQ(pixelAt(*byRect->lastFrame(), 5, 1000), 0xFF00FF00u);
}

// Xvfb with --no-shm: the XGetImage path.
TEST_F(X11Capture, WithoutSharedMemoryStillCaptures) {
    // The server offers no shared memory here, so the capture reads with XGetImage, and change
    // detection must still work.
    ASSERT_FALSE(screen.hasShm());
    screen.paintPattern();
    auto capture = DesktopDuplication::createForMonitor(0, screenRect);
    ASSERT_TRUE(capture->isCreated());
    ASSERT_TRUE(capture->takeFrame());
    expectPattern(*capture->lastFrame(), screenRect);
    EXPECT_FALSE(capture->takeFrame());
    screen.fill(0, 0, 1, 1, 0xABCDEF);
    ASSERT_TRUE(capture->takeFrame());
    EXPECT_EQ(pixelAt(*capture->lastFrame(), 0, 0), 0xFFABCDEFu);
}

}  // namespace
}  // namespace tessarin
