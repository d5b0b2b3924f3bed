/*
 * Makes an XImage through MIT-SHM with no pixel memory, then sizes a segment from the image's own
 * row stride. It points the image's data and obdata at that segment, so XShmGetImage fills our
 * memory. The destructor clears data before XDestroyImage.
 */
#include "capture/x11/x11_shm_image.h"

#include <cstddef>

#include "capture/x11/x11_error_trap.h"

namespace tessarin {

std::unique_ptr<X11ShmImage> X11ShmImage::create(Display* display, Visual* visual, int depth,
                                                 int width, int height) {
    if (!XShmQueryExtension(display)) return nullptr;
    std::unique_ptr<X11ShmImage> shm(new X11ShmImage(display));
    // It goes out of scope on return, so obdata is pointed at the segment's info below.
    XShmSegmentInfo layout{};
    shm->image_ =
        XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &layout,
                        static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!shm->image_) return nullptr;
    shm->segment_ = X11ShmSegment::create(
        display, static_cast<std::size_t>(shm->image_->bytes_per_line) * height);
    if (!shm->segment_) return nullptr;
    shm->image_->data = shm->segment_->info().shmaddr;
    shm->image_->obdata = reinterpret_cast<char*>(&shm->segment_->info());
    return shm;
}

X11ShmImage::~X11ShmImage() {
    if (image_) {
        image_->data = nullptr;  // the segment is not XDestroyImage's to free
        XDestroyImage(image_);
    }
}

bool X11ShmImage::get(Drawable drawable, int x, int y) {
    X11ErrorTrap trap(display_);
    const bool ok = XShmGetImage(display_, drawable, image_, x, y, AllPlanes) != 0;
    // Both the call's return value and any error the trap's sync collects count as failure.
    return ok && !trap.failed();
}

}  // namespace tessarin
