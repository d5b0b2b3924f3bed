#include "platform/platform_backend.h"
#include "platform/system_beep.h"
#include "platform/window_manager.h"
#include "platform/x11/x11_key_state.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <vector>

namespace tessarin {

std::unique_ptr<KeyState> createPlatformKeyState() {
    auto display = openXDisplay();
    if (!display) return nullptr;
    return std::make_unique<X11KeyState>(std::move(display));
}

// The bell volume is server state: it holds for the rest of the X session, after we exit too.
void switchSystemBeepOff() {
    auto display = openXDisplay();
    if (!display) return;
    XKeyboardControl control{};
    control.bell_percent = 0;
    XChangeKeyboardControl(display.get(), KBBellPercent, &control);
    XSync(display.get(), False);
}

namespace {

// The window ids or atoms in a 32-bit property of a window; empty when it has none.
std::vector<unsigned long> longsOf(Display* display, Window window, const char* property,
                                   Atom type) {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom name = XInternAtom(display, property, False);
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display, window, name, 0, 4096, False, type, &actualType, &format,
                           &count, &after, &data) == Success &&
        data && actualType == type && format == 32) {
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        values.assign(longs, longs + count);
    }
    if (data) XFree(data);
    return values;
}

}  // namespace

bool windowManagerDoesFullScreen() {
    auto display = openXDisplay();
    if (!display) return false;
    Display* d = display.get();
    const Window root = DefaultRootWindow(d);
    // A manager that has gone leaves its check window named on the root: the window must still
    // exist and name itself.
    const auto check = longsOf(d, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (check.empty()) return false;
    const auto self = longsOf(d, Window(check[0]), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (self.empty() || self[0] != check[0]) return false;
    const auto supported = longsOf(d, root, "_NET_SUPPORTED", XA_ATOM);
    const Atom fullScreen = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
    return std::find(supported.begin(), supported.end(), fullScreen) != supported.end();
}

void allowMinimise(std::uintptr_t nativeWindow, bool allow) {
    constexpr unsigned long kFunctionsGiven = 1;  // MWM_HINTS_FUNCTIONS
    constexpr unsigned long kAllFunctions = 1;    // MWM_FUNC_ALL: the others are left out
    constexpr unsigned long kMinimise = 8;        // MWM_FUNC_MINIMIZE
    auto display = openXDisplay();
    if (!display || nativeWindow == 0) return;
    Display* d = display.get();
    const Window window = Window(nativeWindow);
    const Atom name = XInternAtom(d, "_MOTIF_WM_HINTS", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, window, name, 0, 5, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) != Success) {
        return;
    }
    std::vector<unsigned long> hints;
    if (data && format == 32) {
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        hints.assign(longs, longs + count);
    }
    if (data) XFree(data);
    // No hints, or no functions given, or "all but": left as they are.
    if (hints.size() < 2 || !(hints[0] & kFunctionsGiven) || (hints[1] & kAllFunctions)) return;
    const unsigned long functions = allow ? hints[1] | kMinimise : hints[1] & ~kMinimise;
    if (functions == hints[1]) return;
    hints[1] = functions;
    XChangeProperty(d, window, name, type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints.data()), int(hints.size()));
    XSync(d, False);
}

}  // namespace tessarin
