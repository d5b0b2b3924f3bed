/*
 * Reports whether anything was drawn inside one desktop rectangle. create accepts only DAMAGE 1.1
 * or later and XFIXES 2 or later, and it watches the root window at level NonEmpty with one
 * scratch region. takeChanged first syncs, then drains the notify events and moves the damage
 * gathered so far into that region to test its rectangles. The destructor drains any reports still
 * queued.
 */
#include "capture/x11/x11_damage_watch.h"

#include <algorithm>

#include "capture/x11/x11_display.h"

namespace tessarin {
namespace {

// The edges are half-open and the sums are taken in long, so x + width cannot overflow. Rectangles
// that only touch do not count: r.x 0 with width 100 against area.left 100 gives left = right =
// 100, which is false.
bool intersects(const XRectangle& r, const DesktopRect& area) {
    const long left = std::max<long>(r.x, area.left);
    const long top = std::max<long>(r.y, area.top);
    const long right = std::min<long>(r.x + r.width, static_cast<long>(area.left) + area.width);
    const long bottom = std::min<long>(r.y + r.height, static_cast<long>(area.top) + area.height);
    return left < right && top < bottom;
}

}  // namespace

std::unique_ptr<X11DamageWatch> X11DamageWatch::create(Display* display, const DesktopRect& area) {
    int damageEvent = 0, damageError = 0, fixesEvent = 0, fixesError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError) ||
        !XFixesQueryExtension(display, &fixesEvent, &fixesError))
        return nullptr;
    int major = 0, minor = 0;
    if (!XDamageQueryVersion(display, &major, &minor) || (major < 1 || (major == 1 && minor < 1)))
        return nullptr;
    if (!XFixesQueryVersion(display, &major, &minor) || major < 2) return nullptr;

    std::unique_ptr<X11DamageWatch> watch(new X11DamageWatch(display, area));
    // The notify event's code is an offset from the extension's first event number.
    watch->notifyEvent_ = damageEvent + XDamageNotify;
    watch->region_ = XFixesCreateRegion(display, nullptr, 0);
    watch->damage_ = XDamageCreate(display, DefaultRootWindow(display), XDamageReportNonEmpty);
    // Waits until the server holds the damage object, so drawing from here on is reported.
    XSync(display, False);
    return watch;
}

X11DamageWatch::~X11DamageWatch() {
    if (damage_) XDamageDestroy(display_, damage_);
    if (region_) XFixesDestroyRegion(display_, region_);
    // Drop reports still queued for the damage object just destroyed.
    XEvent event;
    XSync(display_, False);
    while (XCheckTypedEvent(display_, notifyEvent_, &event)) {
    }
}

bool X11DamageWatch::takeChanged() {
    XSync(display_, False);  // everything drawn so far has been reported
    bool notified = false;
    XEvent event;
    while (XCheckTypedEvent(display_, notifyEvent_, &event)) notified = true;
    // With no event, nothing has been damaged since the last subtract, so the server is not asked
    // for the region.
    if (!notified) return false;

    // Move the damage into our region; that also re-arms the NonEmpty report.
    XDamageSubtract(display_, damage_, None, region_);
    int count = 0;
    XRectangle bounds;
    std::unique_ptr<XRectangle, X11FreeDeleter> rects(
        XFixesFetchRegionAndBounds(display_, region_, &count, &bounds));
    // A single rectangle that overlaps is enough. The damage outside the area is dropped anyway,
    // because the subtract has emptied the damage object.
    for (int i = 0; i < count; ++i)
        if (intersects(rects.get()[i], area_)) return true;
    return false;
}

}  // namespace tessarin
