#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "capture/x11/x11_display.h"
#include "capture/x11/x11_grab_parts.h"
#include "capture/x11/x11_graphics_api.h"

namespace tessarin {

// What an X11 back-end object builds at a cost: its connection and the grab's shared memory
// for one monitor rectangle. Filling fresh shared memory is the slow part of a first grab
// (every page is touched for the first time), so these outlive the object that made them.
struct X11GrabKit {
    X11GrabKit() = default;
    ~X11GrabKit();
    X11GrabKit(const X11GrabKit&) = delete;
    X11GrabKit& operator=(const X11GrabKit&) = delete;

    // Declared first so that it goes last: the grab resources are freed on it.
    X11DisplayPtr display;
    X11GrabMethod method = X11GrabMethod::Best;
    X11GrabParts parts;
};

// One process-wide slot that keeps the kit of the last X11 back-end object destroyed for the
// next one made. Capture objects are made one after the other (the old one is freed just
// before the new one), so parking costs no memory beyond what one object holds. Used on the
// GUI thread only.
class X11GrabCache {
  public:
    // Keeps `kit` (it must hold its connection), freeing any kit parked before.
    static void park(std::unique_ptr<X11GrabKit> kit);
    // The parked kit when its connection goes to `displayName` (as XDisplayName gives it) and
    // is still up; a kit for another display, or one whose server went away, is freed.
    static std::unique_ptr<X11GrabKit> take(const std::string& displayName);
    static void drop();
    // Counts the back-end objects that started with parked grab resources.
    static void countReuse() { ++reuses_; }
    static std::uint64_t reuses() { return reuses_; }

  private:
    static inline std::uint64_t reuses_ = 0;
};

}  // namespace tessarin
