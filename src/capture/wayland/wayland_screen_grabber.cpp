#include "capture/wayland/wayland_screen_grabber.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <chrono>

#include "capture/wayland/wayland_connection.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"

namespace tessarin {

namespace {

// A compositor copies a frame on its next repaint: a few milliseconds, a frame period or two;
// a busy one (software rendering on a loaded machine) has had up to two seconds.
constexpr int kFrameTimeoutMs = 2000;
// How long one grab waits on the program's thread for the buffers' description, which comes at
// once (a round trip). The copy itself takes a repaint: a grab only collects what has arrived, and
// the capture class asks again on its next tick.
constexpr int kDescriptionWaitMs = 2;

// What the screen-copy frame told us, filled by its events.
struct FrameState {
    WaylandScreenGrabber::Offer offer;
    bool offered = false;     // a wl_shm buffer that we can read was described
    bool bufferDone = false;  // every buffer was described (version 3), or the first (1, 2)
    bool yInverted = false;
    bool ready = false;
    bool failed = false;
    bool finished = false;  // ready or failed
    std::uint32_t version = 1;
};

void frameBuffer(void* data, zwlr_screencopy_frame_v1*, std::uint32_t format, std::uint32_t width,
                 std::uint32_t height, std::uint32_t stride) {
    auto* f = static_cast<FrameState*>(data);
    if (!f->offered && shmLayout(format) != ShmLayout::Unsupported) {
        f->offer = {format, width, height, stride};
        f->offered = true;
    }
    if (f->version < 3) f->bufferDone = true;
}
void frameFlags(void* data, zwlr_screencopy_frame_v1*, std::uint32_t flags) {
    static_cast<FrameState*>(data)->yInverted = flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT;
}
void frameReady(void* data, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t,
                std::uint32_t) {
    auto* f = static_cast<FrameState*>(data);
    f->ready = f->finished = true;
}
void frameFailed(void* data, zwlr_screencopy_frame_v1*) {
    auto* f = static_cast<FrameState*>(data);
    f->failed = f->finished = true;
}
void frameDamage(void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t,
                 std::uint32_t) {}
void frameDmabuf(void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {}
void frameBufferDone(void* data, zwlr_screencopy_frame_v1*) {
    static_cast<FrameState*>(data)->bufferDone = true;
}
const zwlr_screencopy_frame_v1_listener kFrameListener = {
    frameBuffer, frameFlags, frameReady, frameFailed, frameDamage, frameDmabuf, frameBufferDone};

struct FrameDeleter {
    void operator()(zwlr_screencopy_frame_v1* frame) const {
        zwlr_screencopy_frame_v1_destroy(frame);
    }
};

}  // namespace

// A wl_buffer over memory shared with the compositor.
struct WaylandScreenGrabber::Shm {
    Offer offer;
    std::size_t size = 0;
    void* memory = MAP_FAILED;
    wl_buffer* buffer = nullptr;
    ~Shm() {
        if (buffer) wl_buffer_destroy(buffer);
        if (memory != MAP_FAILED) munmap(memory, size);
    }
};

WaylandScreenGrabber::WaylandScreenGrabber(WaylandConnection& connection, wl_output* output)
    : connection_(connection), output_(output) {}

bool WaylandScreenGrabber::ensureBuffer(const Offer& offer) {
    if (shm_ && shm_->offer.format == offer.format && shm_->offer.width == offer.width &&
        shm_->offer.height == offer.height && shm_->offer.stride == offer.stride)
        return true;
    shm_.reset();
    auto shm = std::make_unique<Shm>();
    shm->offer = offer;
    shm->size = std::size_t(offer.stride) * offer.height;
    const int fd = memfd_create("tessarin-screencopy", MFD_CLOEXEC);
    if (fd < 0) return false;
    if (ftruncate(fd, off_t(shm->size)) != 0) {
        close(fd);
        return false;
    }
    shm->memory = mmap(nullptr, shm->size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (shm->memory == MAP_FAILED) {
        close(fd);
        return false;
    }
    wl_shm_pool* pool = wl_shm_create_pool(connection_.shm(), fd, std::int32_t(shm->size));
    shm->buffer =
        wl_shm_pool_create_buffer(pool, 0, std::int32_t(offer.width), std::int32_t(offer.height),
                                  std::int32_t(offer.stride), offer.format);
    wl_shm_pool_destroy(pool);
    close(fd);
    shm_ = std::move(shm);
    return true;
}

struct WaylandScreenGrabber::Frame {
    FrameState state;
    std::unique_ptr<zwlr_screencopy_frame_v1, FrameDeleter> proxy;
    bool copying = false;  // our buffer was handed to the compositor
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};

WaylandScreenGrabber::~WaylandScreenGrabber() = default;

GraphicsResult WaylandScreenGrabber::pending() {
    const auto waited = std::chrono::steady_clock::now() - frame_->started;
    if (waited < std::chrono::milliseconds(kFrameTimeoutMs) &&
        wl_display_get_error(connection_.display()) == 0)
        return kGraphicsOk;  // not yet: the capture class asks again later
    frame_.reset();
    return kGraphicsAccessLost;
}

GraphicsResult WaylandScreenGrabber::grab(bool& changed) {
    changed = false;
    if (!connection_.screencopy() || !connection_.shm()) return kGraphicsUnsupported;
    if (!frame_) {
        frame_ = std::make_unique<Frame>();
        frame_->state.version = zwlr_screencopy_manager_v1_get_version(connection_.screencopy());
        frame_->proxy.reset(
            zwlr_screencopy_manager_v1_capture_output(connection_.screencopy(), 0, output_));
        zwlr_screencopy_frame_v1_add_listener(frame_->proxy.get(), &kFrameListener, &frame_->state);
    }
    FrameState& state = frame_->state;
    if (!frame_->copying) {
        // The compositor describes the buffers it can fill, then we hand it one to copy into.
        connection_.dispatchUntil([&] { return state.bufferDone || state.finished; },
                                  kDescriptionWaitMs);
        if (!state.bufferDone && !state.finished) return pending();
        const FrameState described = state;
        if (described.failed || !described.offered) {
            frame_.reset();
            // Only formats we cannot read (dmabuf) when nothing was offered.
            return described.failed ? kGraphicsAccessLost : kGraphicsUnsupported;
        }
        const Offer offer = described.offer;
        if (offer.width == 0 || offer.height == 0 || offer.stride < offer.width * 4 ||
            !ensureBuffer(offer)) {
            frame_.reset();
            return kGraphicsFail;
        }
        zwlr_screencopy_frame_v1_copy(frame_->proxy.get(), shm_->buffer);
        frame_->copying = true;
    }
    connection_.dispatchUntil([&] { return state.finished; }, 0);
    if (!state.finished) return pending();
    return collect(changed);
}

GraphicsResult WaylandScreenGrabber::collect(bool& changed) {
    const FrameState state = frame_->state;
    frame_.reset();
    if (!state.ready) return kGraphicsAccessLost;
    const Offer offer = state.offer;
    const int width = int(offer.width);
    const int height = int(offer.height);
    const std::size_t bytes = std::size_t(width) * height * 4;
    image_ = {};
    // The last picture may still be the bitmap's: the new one goes into other memory then.
    if (!pixels_ || pixels_.use_count() > 1 || pixelBytes_ != bytes) {
        pixels_ = std::shared_ptr<std::uint8_t[]>(new std::uint8_t[bytes]);
        pixelBytes_ = bytes;
    }
    copyShmPicture(static_cast<const std::uint8_t*>(shm_->memory), offer.stride, width, height,
                   shmLayout(offer.format), state.yInverted, pixels_.get());
    image_ = {pixels_.get(), std::uint32_t(width) * 4, width, height, true, pixels_};
    changed = true;
    return kGraphicsOk;
}

}  // namespace tessarin
