/*
 * Captures one monitor with GDI: create makes a top-down 32-bit DIB section of the monitor's size
 * and selects it into a memory DC kept for the grabber's life; each grab blits the screen's
 * rectangle into it, and image points straight at the DIB's bits. The destructor selects the DC's
 * earlier bitmap back before deleting the DC and the DIB, so the DIB is never deleted while still
 * selected.
 */
#include "capture/gdi/gdi_screen_grabber.h"

namespace tessarin {
namespace {

// The screen's device context, released with its owner.
class ScreenDc {
  public:
    // GetDC(nullptr) is the whole screen's DC, taken afresh on each grab and released when the
    // grab returns.
    ScreenDc() : dc_(GetDC(nullptr)) {}
    ~ScreenDc() {
        if (dc_) ReleaseDC(nullptr, dc_);
    }
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;
    HDC get() const { return dc_; }

  private:
    HDC dc_;
};

}  // namespace

GraphicsResult GdiScreenGrabber::create(const DesktopRect& monitor,
                                        std::unique_ptr<ScreenGrabber>& grabber) {
    if (monitor.width <= 0 || monitor.height <= 0) return kGraphicsNotFound;
    // Each early return below lets this pointer's destructor free the handles made so far.
    std::unique_ptr<GdiScreenGrabber> self(new GdiScreenGrabber(monitor));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = monitor.width;
    info.bmiHeader.biHeight = -monitor.height;  // negative: rows top to bottom
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    self->dib_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &self->bits_, nullptr, 0);
    if (!self->dib_ || !self->bits_) return kGraphicsFail;
    self->memoryDc_ = CreateCompatibleDC(nullptr);
    if (!self->memoryDc_) return kGraphicsFail;
    self->previous_ = SelectObject(self->memoryDc_, self->dib_);
    // Only a real earlier bitmap is kept, so the destructor never selects an error value back.
    if (!self->previous_ || self->previous_ == HGDI_ERROR) {
        self->previous_ = nullptr;
        return kGraphicsFail;
    }
    grabber = std::move(self);
    return kGraphicsOk;
}

GdiScreenGrabber::~GdiScreenGrabber() {
    if (memoryDc_ && previous_) SelectObject(memoryDc_, previous_);
    if (memoryDc_) DeleteDC(memoryDc_);
    if (dib_) DeleteObject(dib_);
}

GraphicsResult GdiScreenGrabber::grab(bool& changed) {
    // Set before any failure as well: GDI cannot say what changed.
    changed = true;
    ScreenDc screen;
    if (!screen.get()) return kGraphicsAccessLost;
    // CAPTUREBLT includes layered (translucent) windows, as they appear on screen.
    if (!BitBlt(memoryDc_, 0, 0, monitor_.width, monitor_.height, screen.get(), monitor_.left,
                monitor_.top, SRCCOPY | CAPTUREBLT))
        return kGraphicsAccessLost;
    GdiFlush();  // the DIB's memory is read directly
    return kGraphicsOk;
}

GrabbedImage GdiScreenGrabber::image() const {
    GrabbedImage view;
    view.data = static_cast<const std::uint8_t*>(bits_);
    view.rowPitch = static_cast<std::uint32_t>(monitor_.width) * 4;  // 32-bit rows need no padding
    view.width = monitor_.width;
    view.height = monitor_.height;
    return view;
}

}  // namespace tessarin
