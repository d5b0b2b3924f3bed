#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "capture/bitmap.h"
#include "capture/capture_progress.h"
#include "capture/desktop_rect.h"

namespace tessarin {

class GraphicsApi;  // the narrow interface over the platform's graphics operations
class GraphicsRef;
enum class OutputRotation : std::uint32_t;

// Takes still pictures of one display's output into an owned Bitmap.
// Construction never throws for a platform failure: isCreated() tells whether it worked.
class DesktopDuplication {
  public:
    // monitorIndex is the display's index in the display list; displayRect is that display's
    // rectangle in device pixels, by which the back-end finds the output that shows it.
    // The platform's back-end is chosen by the capture factory; uiPlatform is the windowing
    // platform of the program's windows (Qt's platform name; empty without windows), which
    // decides between X11 and Wayland in a Wayland session. Never returns nullptr.
    static std::unique_ptr<DesktopDuplication> createForMonitor(int monitorIndex,
                                                                const DesktopRect& displayRect,
                                                                std::string_view uiPlatform = {});

    // Builds the capture over the given back-end (nullptr gives an object that is not created).
    DesktopDuplication(std::unique_ptr<GraphicsApi> api, int monitorIndex,
                       const DesktopRect& displayRect);
    ~DesktopDuplication();
    DesktopDuplication(const DesktopDuplication&) = delete;
    DesktopDuplication& operator=(const DesktopDuplication&) = delete;

    bool isCreated() const { return created_; }
    // True when a new frame has been copied into lastFrame(); false leaves it unchanged.
    // Only to be called while isCreated() is true (returns false otherwise).
    bool takeFrame();
    // The last frame taken; nullptr while isCreated() is false.
    const Bitmap* lastFrame() const { return bitmap_.get(); }

    // Where the capture stands while takeFrame() has no frame (Failed when not created).
    CaptureProgress progress() const;
    // Called through the event loop when a capture that awaits the desktop has its answer.
    void setFrameNotify(std::function<void()> notify);
    // The frame is asked of the desktop, which answers later (the desktop portal, KWin).
    bool asksTheDesktop() const;

  private:
    using Ref = std::unique_ptr<GraphicsRef>;

    // Declared first so that it goes last: every reference is released before it.
    std::unique_ptr<GraphicsApi> api_;
    std::int32_t featureLevel_ = 0;
    Ref duplicate_;
    Ref device_;
    Ref context_;
    bool created_ = false;
    std::unique_ptr<tessarin::Bitmap> bitmap_;
    OutputRotation rotation_{};
};

}  // namespace tessarin
