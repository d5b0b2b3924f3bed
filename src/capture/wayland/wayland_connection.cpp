/*
 * Connects to the Wayland compositor, binds the shared-memory, screen-copy and xdg-output globals,
 * and keeps a list of outputs whose position, mode, scale, name and logical rectangle the listener
 * callbacks fill in. connect() does a first round trip to collect the globals and, when screen
 * copy is there, a second one for the outputs' own events. global() and globalRemove() keep the
 * list current as outputs come and go. refresh() reads what has arrived without blocking, and does
 * another round trip only when an output has been announced since the last one. Each round trip is
 * bounded by a deadline, so a stuck compositor fails the call instead of holding the thread.
 */
#include "capture/wayland/wayland_connection.h"

#include <poll.h>
#include <wayland-client.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace tessarin {

namespace {

using Output = WaylandConnection::Output;

// A compositor answers a round trip in well under a millisecond; this much means it is stuck.
constexpr int kConnectTimeoutMs = 200;

// Only the position is kept; the physical size, subpixel layout, make, model and transform are
// ignored.
void outputGeometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t,
                    std::int32_t, std::int32_t, const char*, const char*, std::int32_t) {
    auto* o = static_cast<Output*>(data);
    o->info.x = x;
    o->info.y = y;
}
void outputMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width,
                std::int32_t height, std::int32_t) {
    auto* o = static_cast<Output*>(data);
    // A compositor may list several modes; only the one flagged current gives the output's pixel
    // size.
    if (flags & WL_OUTPUT_MODE_CURRENT) {
        o->info.modeWidth = width;
        o->info.modeHeight = height;
    }
}
void outputDone(void*, wl_output*) {}
void outputScale(void* data, wl_output*, std::int32_t factor) {
    static_cast<Output*>(data)->info.scale = factor;
}
void outputName(void* data, wl_output*, const char* name) {
    static_cast<Output*>(data)->info.name = name;
}
void outputDescription(void*, wl_output*, const char*) {}
const wl_output_listener kOutputListener = {outputGeometry, outputMode, outputDone,
                                            outputScale,    outputName, outputDescription};

void xdgPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
    auto* o = static_cast<Output*>(data);
    // Position and size come as separate events in either order. Each starts from the rectangle so
    // far, or an empty one, and fills its half, so `logical` is set as soon as either has come.
    DesktopRect r = o->info.logical.value_or(DesktopRect{});
    r.left = x;
    r.top = y;
    o->info.logical = r;
}
void xdgSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
    auto* o = static_cast<Output*>(data);
    DesktopRect r = o->info.logical.value_or(DesktopRect{});
    r.width = width;
    r.height = height;
    o->info.logical = r;
}
void xdgDone(void*, zxdg_output_v1*) {}
void xdgName(void* data, zxdg_output_v1*, const char* name) {
    auto* o = static_cast<Output*>(data);
    // The wl_output name, sent when the output is bound at version 4, wins whichever event comes
    // first; the xdg-output name only fills an empty one.
    if (o->info.name.empty()) o->info.name = name;
}
void xdgDescription(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener kXdgOutputListener = {xdgPosition, xdgSize, xdgDone, xdgName,
                                                    xdgDescription};

}  // namespace

void WaylandConnection::global(void* data, wl_registry* registry, std::uint32_t name,
                               const char* interface, std::uint32_t version) {
    auto* self = static_cast<WaylandConnection*>(data);
    // Binds at the advertised version, capped at the highest this code handles: a wl_output
    // offered at 3 is bound at 3, and one offered at 5 is bound at 4.
    auto bind = [&](const wl_interface* wanted, std::uint32_t highest) {
        return wl_registry_bind(registry, name, wanted, version < highest ? version : highest);
    };
    if (std::strcmp(interface, wl_shm_interface.name) == 0 && !self->shm_) {
        self->shm_ = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0 &&
               !self->screencopy_) {
        self->screencopy_ = static_cast<zwlr_screencopy_manager_v1*>(
            bind(&zwlr_screencopy_manager_v1_interface, 3));
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0 &&
               !self->xdgOutputs_) {
        self->xdgOutputs_ =
            static_cast<zxdg_output_manager_v1*>(bind(&zxdg_output_manager_v1_interface, 3));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        // Held by pointer so the address given to its listeners stays valid as outputs_ grows or
        // loses elements; the registry name is what globalRemove() matches.
        auto output = std::make_unique<Output>();
        output->name = name;
        output->output = static_cast<wl_output*>(bind(&wl_output_interface, 4));
        wl_output_add_listener(output->output, &kOutputListener, output.get());
        // Those announced before the xdg-output manager are described by connect().
        if (self->xdgOutputs_) self->describe(*output);
        // Tells refresh() that a round trip is needed to gather this output's first events.
        self->undescribed_ = true;
        self->outputs_.push_back(std::move(output));
    }
}

void WaylandConnection::describe(Output& output) {
    output.xdgOutput = zxdg_output_manager_v1_get_xdg_output(xdgOutputs_, output.output);
    zxdg_output_v1_add_listener(output.xdgOutput, &kXdgOutputListener, &output);
}

namespace {
void releaseOutput(Output& o) {
    if (o.xdgOutput) zxdg_output_v1_destroy(o.xdgOutput);
    // Release, from version 3, also tells the compositor; an older output can only be destroyed on
    // the client side.
    if (wl_output_get_version(o.output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(o.output);
    else
        wl_output_destroy(o.output);
}
}  // namespace

// Only outputs are tracked; a removed global of any other kind matches nothing and is left as it
// is.
void WaylandConnection::globalRemove(void* data, wl_registry*, std::uint32_t name) {
    auto& outputs = static_cast<WaylandConnection*>(data)->outputs_;
    for (auto it = outputs.begin(); it != outputs.end(); ++it) {
        if ((*it)->name == name) {
            releaseOutput(**it);
            outputs.erase(it);
            return;
        }
    }
}

// Null when there is no compositor, or when either round trip fails or times out; the partly built
// connection is then torn down by its destructor.
std::unique_ptr<WaylandConnection> WaylandConnection::connect() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return nullptr;
    std::unique_ptr<WaylandConnection> c(new WaylandConnection);
    c->display_ = display;
    // Static, because the registry keeps a pointer to its listener for as long as it lives.
    static const wl_registry_listener listener = {&WaylandConnection::global,
                                                  &WaylandConnection::globalRemove};
    c->registry_ = wl_display_get_registry(display);
    wl_registry_add_listener(c->registry_, &listener, c.get());
    // The program's own thread asks: a compositor that does not answer at once fails it.
    if (!c->roundtrip(kConnectTimeoutMs)) return nullptr;
    // Without screen copy the outputs are of no use to us: no second round trip.
    if (!c->screencopy_) return c;
    // Outputs announced before the xdg-output manager in the first round trip have no xdg-output
    // yet; they get one here.
    if (c->xdgOutputs_) {
        for (auto& o : c->outputs_) {
            if (!o->xdgOutput) c->describe(*o);
        }
    }
    // The outputs' and xdg-outputs' first events.
    if (!c->roundtrip(kConnectTimeoutMs)) return nullptr;
    c->undescribed_ = false;
    return c;
}

bool WaylandConnection::refresh() {
    // What has come on the socket, read without waiting.
    while (wl_display_prepare_read(display_) != 0) {
        if (wl_display_dispatch_pending(display_) < 0) return false;
    }
    // EAGAIN means the socket buffer is full: the rest goes out on a later flush, so it is not a
    // failure.
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display_);
        return false;
    }
    pollfd p{wl_display_get_fd(display_), POLLIN, 0};
    // With a zero timeout, only what is already on the socket is read; otherwise the prepared read
    // has to be cancelled.
    if (poll(&p, 1, 0) > 0) {
        if (wl_display_read_events(display_) < 0) return false;
    } else {
        wl_display_cancel_read(display_);
    }
    if (wl_display_dispatch_pending(display_) < 0) return false;
    // Outputs announced since the last round trip get one more, bounded as in connect(), to gather
    // their mode, scale and names.
    if (!undescribed_) return true;
    if (!roundtrip(kConnectTimeoutMs)) return false;
    undescribed_ = false;
    return true;
}

WaylandConnection::~WaylandConnection() {
    for (auto& o : outputs_) releaseOutput(*o);
    if (xdgOutputs_) zxdg_output_manager_v1_destroy(xdgOutputs_);
    if (screencopy_) zwlr_screencopy_manager_v1_destroy(screencopy_);
    if (shm_) wl_shm_destroy(shm_);
    if (registry_) wl_registry_destroy(registry_);
    if (display_) wl_display_disconnect(display_);
}

// True once done() holds; false on a socket or protocol error, or when the deadline passes first.
// On every path, each prepare_read is paired with exactly one read_events or cancel_read.
bool WaylandConnection::dispatchUntil(const std::function<bool()>& done, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        while (wl_display_prepare_read(display_) != 0) {
            if (wl_display_dispatch_pending(display_) < 0) return false;
        }
        // Dispatching the queue may already have satisfied done(), so there is no waiting on the
        // socket for nothing.
        if (done()) {
            wl_display_cancel_read(display_);
            break;
        }
        if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display_);
            return false;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p{wl_display_get_fd(display_), POLLIN, 0};
        // Waits for the time left; once the deadline has passed, the socket is still checked once
        // without waiting. With a 200 ms deadline and 150 ms spent, it waits at most 50 ms.
        const int ready = poll(&p, 1, left > 0 ? int(left) : 0);
        if (ready <= 0) {
            wl_display_cancel_read(display_);
            // A signal cut the wait short, so it tries again with whatever time remains.
            if (ready < 0 && errno == EINTR) continue;
            return false;
        }
        if (wl_display_read_events(display_) < 0) return false;
        if (wl_display_dispatch_pending(display_) < 0) return false;
    }
    return true;
}

// The sync callback fires only after the compositor has handled every earlier request, so all the
// events they caused have been dispatched by the time `done` turns true.
bool WaylandConnection::roundtrip(int timeoutMs) {
    bool done = false;
    static const wl_callback_listener listener = {
        [](void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }};
    wl_callback* callback = wl_display_sync(display_);
    wl_callback_add_listener(callback, &listener, &done);
    const bool answered = dispatchUntil([&] { return done; }, timeoutMs);
    // Destroyed whether or not it answered, so a late answer cannot write into `done` after this
    // function has returned.
    wl_callback_destroy(callback);
    return answered;
}

}  // namespace tessarin
