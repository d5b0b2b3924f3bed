/*
 * Builds a RENDER grab once the server offers shared-memory pixmaps in ZPixmap layout, RENDER, a
 * format for the screen's visual and the standard ARGB32 format. A picture on the root is the
 * source. Each buffer is a segment seen by the server as a pixmap and an ARGB picture. Every grab
 * composites the area into a buffer that no handed-out image still holds. The image then shares
 * ownership of that buffer's segment.
 */
#include "capture/x11/x11_render_grab.h"

#include <cstddef>

#include "capture/x11/x11_error_trap.h"

namespace tessarin {

X11RenderGrab::Buffer::~Buffer() {
    // The picture goes before the pixmap it draws into; a zero id sends no request.
    if (picture) XRenderFreePicture(display, picture);
    if (pixmap) XFreePixmap(display, pixmap);
}

std::unique_ptr<X11RenderGrab> X11RenderGrab::create(Display* display, const DesktopRect& area) {
    int major = 0, minor = 0;
    Bool pixmaps = False;
    // The buffers are read as packed rows of 4-byte pixels, so the pixmaps must be ZPixmap.
    if (!XShmQueryVersion(display, &major, &minor, &pixmaps) || !pixmaps ||
        XShmPixmapFormat(display) != ZPixmap)
        return nullptr;
    int eventBase = 0, errorBase = 0;
    if (!XRenderQueryExtension(display, &eventBase, &errorBase)) return nullptr;
    const int screen = DefaultScreen(display);
    XRenderPictFormat* screenFormat =
        XRenderFindVisualFormat(display, DefaultVisual(display, screen));
    XRenderPictFormat* argb = XRenderFindStandardFormat(display, PictStandardARGB32);
    if (!screenFormat || !argb) return nullptr;

    std::unique_ptr<X11RenderGrab> grab(new X11RenderGrab(display, area));
    grab->argb_ = argb;
    XRenderPictureAttributes attributes{};
    attributes.subwindow_mode = IncludeInferiors;  // the windows on the screen, not just the root
    grab->screen_ = XRenderCreatePicture(display, DefaultRootWindow(display), screenFormat,
                                         CPSubwindowMode, &attributes);
    auto first = grab->makeBuffer();
    // Returning here frees the half-made grab, and its destructor frees the root picture.
    if (!first) return nullptr;
    grab->buffers_.push_back(std::move(first));
    return grab;
}

X11RenderGrab::~X11RenderGrab() {
    // Buffer pictures and pixmaps are freed before the root picture, not after the body as member
    // destruction would do.
    buffers_.clear();
    if (screen_) XRenderFreePicture(display_, screen_);
}

std::unique_ptr<X11RenderGrab::Buffer> X11RenderGrab::makeBuffer() {
    // For 1920 by 1080: 1920 * 1080 * 4 = 8,294,400 bytes, multiplied in size_t so no int
    // overflows.
    const auto bytes = static_cast<std::size_t>(area_.width) * area_.height * 4;
    auto segment = X11ShmSegment::create(display_, bytes);
    if (!segment) return nullptr;
    auto buffer = std::make_unique<Buffer>(display_, std::move(segment));
    // One trap covers both requests, and failed() waits for the server, so an error from either
    // shows.
    X11ErrorTrap trap(display_);
    buffer->pixmap =
        XShmCreatePixmap(display_, DefaultRootWindow(display_), buffer->segment->info().shmaddr,
                         &buffer->segment->info(), static_cast<unsigned>(area_.width),
                         static_cast<unsigned>(area_.height), 32);
    buffer->picture = XRenderCreatePicture(display_, buffer->pixmap, argb_, 0, nullptr);
    if (trap.failed()) {
        // Zeroed ids keep the Buffer destructor from sending free requests outside any trap.
        buffer->picture = 0;  // the server made neither
        buffer->pixmap = 0;
        return nullptr;
    }
    return buffer;
}

// A buffer whose memory nobody else holds (the bitmap keeps the last picture handed over).
X11RenderGrab::Buffer* X11RenderGrab::freeBuffer() {
    // A count of 1 means only this buffer holds the segment: an image still held by someone shares
    // it.
    for (auto& buffer : buffers_)
        if (buffer->segment.use_count() == 1) return buffer.get();
    // When every buffer is held, another is added, so the count follows how many pictures are held
    // at once.
    auto added = makeBuffer();
    if (!added) return nullptr;
    buffers_.push_back(std::move(added));
    return buffers_.back().get();
}

bool X11RenderGrab::grab(GrabbedImage& image) {
    Buffer* buffer = freeBuffer();
    if (!buffer) return false;
    {
        X11ErrorTrap trap(display_);
        // Source format without alpha, destination ARGB: every pixel comes out opaque.
        XRenderComposite(display_, PictOpSrc, screen_, None, buffer->picture, area_.left, area_.top,
                         0, 0, 0, 0, static_cast<unsigned>(area_.width),
                         static_cast<unsigned>(area_.height));
        if (trap.failed()) return false;  // the trap's sync also waits for the pixels
    }
    image.data = buffer->segment->data();
    // No row padding: the segment was sized at width * height * 4.
    image.rowPitch = static_cast<std::uint32_t>(area_.width) * 4;
    image.width = area_.width;
    image.height = area_.height;
    image.opaque = true;
    // Shares ownership of the segment while pointing at its pixels, so the memory outlives this
    // grab object.
    image.lendable = std::shared_ptr<std::uint8_t[]>(buffer->segment, buffer->segment->data());
    return true;
}

}  // namespace tessarin
