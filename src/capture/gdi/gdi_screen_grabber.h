#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

#include "capture/cpu/screen_grabber.h"
#include "capture/desktop_rect.h"

namespace tessarin {

// Copies one monitor's rectangle of the screen into a 32-bit top-down DIB section.
class GdiScreenGrabber : public ScreenGrabber {
  public:
    static GraphicsResult create(const DesktopRect& monitor,
                                 std::unique_ptr<ScreenGrabber>& grabber);
    ~GdiScreenGrabber() override;
    GdiScreenGrabber(const GdiScreenGrabber&) = delete;
    GdiScreenGrabber& operator=(const GdiScreenGrabber&) = delete;

    // Always reports a change: GDI has no damage tracking.
    GraphicsResult grab(bool& changed) override;
    GrabbedImage image() const override;

  private:
    explicit GdiScreenGrabber(const DesktopRect& monitor) : monitor_(monitor) {}

    DesktopRect monitor_;
    HDC memoryDc_ = nullptr;
    HBITMAP dib_ = nullptr;
    HGDIOBJ previous_ = nullptr;  // the memory DC's bitmap before ours, put back at the end
    void* bits_ = nullptr;        // the DIB's pixels, owned by dib_
};

}  // namespace tessarin
