#pragma once

#include <memory>

#include "capture/graphics_api.h"

namespace tessarin {

// How the X11 back-end reads the screen, fastest first; each falls back to the next one that
// the server offers.
enum class X11GrabMethod {
    // RENDER into a shared-memory ARGB pixmap: one pass by the server, opaque pixels, and the
    // memory is handed to the bitmap instead of being copied.
    Best,
    // XShmGetImage into shared memory, then our copy that sets alpha.
    SharedImage,
    // XGetImage over the socket (a server without MIT-SHM), then our copy.
    GetImage,
};

// The X11 back-end: its own connection to $DISPLAY, RandR monitors, the grab, XDamage.
std::unique_ptr<GraphicsApi> makeX11GraphicsApi(X11GrabMethod method = X11GrabMethod::Best);

}  // namespace tessarin
