#include "capture/x11/x11_grab_cache.h"

#include <poll.h>
#include <sys/socket.h>

namespace tessarin {
namespace {

std::unique_ptr<X11GrabKit>& slot() {
    static std::unique_ptr<X11GrabKit> parked;
    return parked;
}

// Looks at the socket only: a request on a connection whose server went away would end the
// process through Xlib's I/O error handler.
bool connectionUp(Display* display) {
    pollfd p{ConnectionNumber(display), POLLIN, 0};
    if (poll(&p, 1, 0) < 0 || (p.revents & (POLLHUP | POLLERR | POLLNVAL))) return false;
    if (!(p.revents & POLLIN)) return true;
    char byte;
    return recv(p.fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;  // 0: the server closed it
}

// Xlib's default I/O error handlers end the process; these return instead, which makes the
// rest of the requests on the broken connection no-ops, so the kit can still be freed.
int ignoreIoError(Display*) {
    return 0;
}
void keepRunning(Display*, void*) {}

}  // namespace

X11GrabKit::~X11GrabKit() {
    if (!display || connectionUp(display.get())) return;  // members go in the usual order
    const XIOErrorHandler previous = XSetIOErrorHandler(ignoreIoError);
    XSetIOErrorExitHandler(display.get(), keepRunning, nullptr);
    parts = {};
    display.reset();
    XSetIOErrorHandler(previous);
}

void X11GrabCache::park(std::unique_ptr<X11GrabKit> kit) {
    slot().reset();  // the old kit first: at no time are two kits alive
    if (kit && kit->display) slot() = std::move(kit);
}

std::unique_ptr<X11GrabKit> X11GrabCache::take(const std::string& displayName) {
    std::unique_ptr<X11GrabKit> kit = std::move(slot());
    if (!kit || displayName != DisplayString(kit->display.get()) ||
        !connectionUp(kit->display.get()))
        return nullptr;  // frees it
    return kit;
}

void X11GrabCache::drop() {
    slot().reset();
}

}  // namespace tessarin
