// Prints, for the X screen it runs on, the median time of one frame taken by: memcpy of the
// frame's bytes (the floor), XGetImage, Qt's QScreen::grabWindow(0), and our takeFrame (with a
// change drawn before each run so that it really grabs and copies), then ours / floor.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "capture/desktop_duplication.h"
#include "capture/x11/x11_graphics_api.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 31;

// Median in milliseconds of kRuns timed calls of `run`, each after an untimed `prepare`.
double medianMs(const std::function<void()>& run, const std::function<void()>& prepare = {}) {
    run();  // warm up: first-touch page faults are no part of a frame's cost
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        if (prepare) prepare();
        const auto start = Clock::now();
        run();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int height = DisplayHeight(display, DefaultScreen(display));
    const Window root = DefaultRootWindow(display);
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;

    std::vector<std::uint8_t> source(bytes, 0x5A), target(bytes, 0);
    const double floor = medianMs([&] { std::memcpy(target.data(), source.data(), bytes); });

    const double xgetimage = medianMs([&] {
        XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (image) XDestroyImage(image);
    });

    QScreen* screen = QGuiApplication::primaryScreen();
    const double qt = medianMs([&] { QPixmap grabbed = screen->grabWindow(0); });

    int failures = 0;
    unsigned long colour = 0;
    // Our takeFrame with the given grab method; one changed pixel before each run makes it grab
    // and deliver the whole monitor.
    const auto frameGet = [&](tessarin::X11GrabMethod method) {
        tessarin::DesktopDuplication capture(tessarin::makeX11GraphicsApi(method), 0,
                                             {0, 0, width, height});
        if (!capture.isCreated()) {
            ++failures;
            return 0.0;
        }
        return medianMs([&] { failures += capture.takeFrame() ? 0 : 1; },
                        [&] {
                            XSetForeground(display, DefaultGC(display, 0), ++colour & 0xFFFFFF);
                            XDrawPoint(display, root, DefaultGC(display, 0), 1, 1);
                            XSync(display, False);
                        });
    };
    const double shmImage = frameGet(tessarin::X11GrabMethod::SharedImage);
    const double ours = frameGet(tessarin::X11GrabMethod::Best);

    std::printf("%dx%d (%.1f MB), median of %d runs:\n", width, height, bytes / 1e6, kRuns);
    std::printf("  memcpy (floor)          %8.2f ms\n", floor);
    std::printf("  XGetImage               %8.2f ms\n", xgetimage);
    std::printf("  QScreen::grabWindow(0)  %8.2f ms\n", qt);
    std::printf("  takeFrame, XShmGetImage  %8.2f ms  (grab, then our copy setting alpha)\n",
                shmImage);
    std::printf("  takeFrame (ours)         %8.2f ms  (RENDER into shared memory, handed over)%s\n",
                ours, failures ? "  (some calls found no frame!)" : "");
    std::printf("  ours / floor            %8.2f\n", ours / floor);
    XCloseDisplay(display);
    return failures ? 1 : 0;
}
