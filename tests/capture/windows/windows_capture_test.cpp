// The Windows back-ends on a real (or wine's) Direct3D 11, DXGI and GDI. Where the system
// cannot serve a check (no Direct3D device, duplication that works) the test says so and skips.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>

#include "capture/desktop_duplication.h"
#include "capture/dxgi/dxgi_graphics_api.h"
#include "capture/gdi/gdi_graphics_api.h"
#include "capture/graphics_api.h"

namespace tessarin {
namespace {

DesktopRect primaryMonitor() {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
    const RECT& r = info.rcMonitor;
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

int monitorCount() {
    return GetSystemMetrics(SM_CMONITORS);
}

const DesktopRect kNoSuchRect{-100000, -100000, 1, 1};

// The rectangle the window toolkit gives at fractional scales: the top-left exact, the size one
// pixel more than the monitor's.
DesktopRect oneTooLarge(DesktopRect r) {
    ++r.width;
    ++r.height;
    return r;
}

// A device, its adapter and the adapter's outputs, walked as the capture class walks them.
struct DxgiWalk {
    std::unique_ptr<GraphicsApi> api = makeDxgiGraphicsApi();
    GraphicsRefPtr device, context, dxgiDevice, adapter;
    bool ok = false;

    DxgiWalk() {
        std::int32_t level = 0;
        ok = !graphicsFailed(api->createDevice(kNoSuchRect, device, context, level)) &&
             !graphicsFailed(api->queryDxgiDevice(*device, dxgiDevice)) &&
             !graphicsFailed(api->getAdapter(*dxgiDevice, adapter));
    }
    ~DxgiWalk() {
        adapter.reset();
        dxgiDevice.reset();
        context.reset();
        device.reset();
    }
    int outputCount() {
        int n = 0;
        for (GraphicsRefPtr output; n < 64; ++n, output.reset())
            if (graphicsFailed(api->findOutput(*adapter, n, kNoSuchRect, output))) break;
        return n;
    }
};

TEST(DxgiBackEnd, DeviceAdapterAndOutputWalk) {
    DxgiWalk walk;
    if (!walk.ok) GTEST_SKIP() << "no hardware Direct3D 11 device on this system";
    const int outputs = walk.outputCount();
    EXPECT_GE(outputs, 1);
    GraphicsRefPtr output, output1;
    ASSERT_FALSE(graphicsFailed(walk.api->findOutput(*walk.adapter, 0, primaryMonitor(), output)));
    EXPECT_FALSE(graphicsFailed(walk.api->queryOutput1(*output, output1)));

    // The monitor at the rectangle's top-left is found, though the size is off and the index
    // names no output.
    GraphicsRefPtr found;
    EXPECT_FALSE(graphicsFailed(
        walk.api->findOutput(*walk.adapter, outputs, oneTooLarge(primaryMonitor()), found)));

    // An index past the last output, with no rectangle to find it by: not created.
    DesktopDuplication pastLast(makeDxgiGraphicsApi(), outputs, kNoSuchRect);
    EXPECT_FALSE(pastLast.isCreated());
    EXPECT_EQ(pastLast.lastFrame(), nullptr);
}

TEST(DxgiBackEnd, RefusedDuplicationIsNotCreatedAndRaisesNothing) {
    DxgiWalk walk;
    if (!walk.ok) GTEST_SKIP() << "no hardware Direct3D 11 device on this system";
    GraphicsRefPtr output, output1, duplication;
    ASSERT_FALSE(graphicsFailed(walk.api->findOutput(*walk.adapter, 0, primaryMonitor(), output)));
    ASSERT_FALSE(graphicsFailed(walk.api->queryOutput1(*output, output1)));
    if (!graphicsFailed(walk.api->duplicateOutput(*output1, *walk.device, duplication)))
        GTEST_SKIP() << "desktop duplication works on this system; nothing is refused";
    std::unique_ptr<DesktopDuplication> capture;
    ASSERT_NO_THROW(
        capture = std::make_unique<DesktopDuplication>(makeDxgiGraphicsApi(), 0, primaryMonitor()));
    EXPECT_FALSE(capture->isCreated());
    EXPECT_EQ(capture->lastFrame(), nullptr);
}

// A window filled with one colour, shown at a place of the primary monitor.
class ColourWindow {
  public:
    ColourWindow(int x, int y, int w, int h, COLORREF colour) : brush_(CreateSolidBrush(colour)) {
        WNDCLASSW cls{};
        cls.lpfnWndProc = DefWindowProcW;
        cls.hInstance = GetModuleHandleW(nullptr);
        cls.hbrBackground = brush_;
        cls.lpszClassName = L"TessarinCaptureTestWindow";
        RegisterClassW(&cls);
        window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, cls.lpszClassName, L"",
                                  WS_POPUP | WS_VISIBLE, x, y, w, h, nullptr, nullptr,
                                  cls.hInstance, nullptr);
        settle();
    }
    ~ColourWindow() {
        if (window_) DestroyWindow(window_);
        UnregisterClassW(L"TessarinCaptureTestWindow", GetModuleHandleW(nullptr));
        DeleteObject(brush_);
    }
    ColourWindow(const ColourWindow&) = delete;
    ColourWindow& operator=(const ColourWindow&) = delete;
    bool shown() const { return window_ != nullptr; }

    // Lets the window paint itself before the screen is read.
    void settle() {
        if (window_) {
            UpdateWindow(window_);
            RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        }
        for (int i = 0; i < 20; ++i) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            Sleep(25);
        }
    }

  private:
    HBRUSH brush_;
    HWND window_ = nullptr;
};

std::uint32_t pixelAt(const Bitmap& b, int x, int y) {
    std::uint32_t p;
    std::memcpy(&p, b.constBits() + y * b.pitch() + x * 4, 4);
    return p;
}

TEST(CaptureFactory, FallsBackToGdiAndCapturesTheMonitor) {
    const DesktopRect monitor = primaryMonitor();
    ASSERT_GT(monitor.width, 0);
    ColourWindow window(monitor.left + 40, monitor.top + 30, 120, 80, RGB(0x12, 0x34, 0x56));
    if (!window.shown()) GTEST_SKIP() << "no desktop to draw on (wine without an X display)";

    // Found by the monitor at the top-left (the index names no display): the picture is the
    // monitor's size, not one column or row beyond it.
    auto capture = DesktopDuplication::createForMonitor(monitorCount(), oneTooLarge(monitor));
    ASSERT_TRUE(capture->isCreated());
    ASSERT_TRUE(capture->takeFrame());
    const Bitmap& bitmap = *capture->lastFrame();
    ASSERT_EQ(bitmap.width(), monitor.width);
    ASSERT_EQ(bitmap.height(), monitor.height);
    for (int y = 35; y < 105; y += 7)
        for (int x = 45; x < 155; x += 11)
            ASSERT_EQ(pixelAt(bitmap, x, y), 0xFF123456u) << "pixel " << x << "," << y;
}

TEST(GdiBackEnd, EveryAcquireIsANewFrameAndPastTheLastMonitorIsNotCreated) {
    ColourWindow probe(0, 0, 1, 1, RGB(0, 0, 0));
    if (!probe.shown()) GTEST_SKIP() << "no desktop to read (wine without an X display)";
    DesktopDuplication capture(makeGdiGraphicsApi(), 0, kNoSuchRect);
    ASSERT_TRUE(capture.isCreated());
    EXPECT_TRUE(capture.takeFrame());
    EXPECT_TRUE(capture.takeFrame());  // GDI cannot tell whether anything changed

    DesktopDuplication pastLast(makeGdiGraphicsApi(), monitorCount(), kNoSuchRect);
    EXPECT_FALSE(pastLast.isCreated());
}

}  // namespace
}  // namespace tessarin
