#pragma once

#include <cstdint>
#include <memory>

#include "capture/bitmap.h"

namespace tessarin {

// A display's rectangle on the desktop in device pixels (what the capture back-end sees).
struct DesktopRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const DesktopRect&, const DesktopRect&) = default;
};

class GraphicsApi;  // the narrow interface over the platform's graphics operations

// Takes still pictures of one display's output into an owned Bitmap.
// Construction never throws for a platform failure: isCreated() tells whether it worked.
class TFMXDesktopDuplication {
public:
    // AMonitorNum is the display's index in the display list; displayRect is that display's
    // rectangle in device pixels, by which the back-end finds the output that shows it.
    // The platform's back-end is chosen by the capture factory.
    static std::unique_ptr<TFMXDesktopDuplication> CreateParamMonitor(int AMonitorNum,
                                                                      const DesktopRect& displayRect);

    TFMXDesktopDuplication(std::unique_ptr<GraphicsApi> api, int AMonitorNum,
                           const DesktopRect& displayRect);
    ~TFMXDesktopDuplication();
    TFMXDesktopDuplication(const TFMXDesktopDuplication&) = delete;
    TFMXDesktopDuplication& operator=(const TFMXDesktopDuplication&) = delete;

    bool isCreated() const;
    // True when a new frame has been copied into Bitmap(); false leaves Bitmap() unchanged.
    // Only to be called while isCreated() is true.
    bool FrameGet();
    // The last frame taken; nullptr while isCreated() is false.
    const tessarin::Bitmap* Bitmap() const;
};

}  // namespace tessarin
