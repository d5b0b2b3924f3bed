/*
 * Asks the window manager to activate our window by sending a _NET_ACTIVE_WINDOW client message to
 * the root window, on a connection opened just for this call.
 */
#include "platform/window_activation.h"
#include "platform/x11/x_display.h"

namespace tessarin {

void activateWindowForUser(std::uintptr_t nativeWindow) {
    constexpr long kSourcePager = 2;  // a request made for the user, not by the program itself
    auto display = openXDisplay();
    if (!display || nativeWindow == 0) return;
    Display* d = display.get();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(nativeWindow);
    event.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = kSourcePager;
    event.xclient.data.l[1] = CurrentTime;
    event.xclient.data.l[2] = 0;
    // The substructure masks are what reach the window manager through the root window; XSync
    // waits until the server has handled the request.
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XSync(d, False);
}

}  // namespace tessarin
