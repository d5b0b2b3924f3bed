#include "capture/x11/x11_shm_image.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstddef>

#include "capture/x11/x11_error_trap.h"

namespace tessarin {

std::unique_ptr<X11ShmImage> X11ShmImage::create(Display* display, Visual* visual, int depth,
                                                 int width, int height) {
    if (!XShmQueryExtension(display)) return nullptr;
    std::unique_ptr<X11ShmImage> shm(new X11ShmImage(display));
    shm->info_.shmid = -1;
    shm->info_.shmaddr = reinterpret_cast<char*>(-1);
    shm->image_ =
        XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr,
                        &shm->info_, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!shm->image_) return nullptr;

    const auto bytes = static_cast<std::size_t>(shm->image_->bytes_per_line) * height;
    shm->info_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shm->info_.shmid < 0) return nullptr;
    shm->info_.shmaddr = static_cast<char*>(shmat(shm->info_.shmid, nullptr, 0));
    if (shm->info_.shmaddr == reinterpret_cast<char*>(-1)) {
        shmctl(shm->info_.shmid, IPC_RMID, nullptr);
        return nullptr;
    }
    shm->image_->data = shm->info_.shmaddr;
    shm->info_.readOnly = False;

    bool refused = false;
    {
        X11ErrorTrap trap(display);
        shm->attached_ = XShmAttach(display, &shm->info_) != 0;
        refused = trap.failed();
    }
    // Once both sides are attached the segment can be marked for removal: it then goes away
    // with the last detach, even if this process dies.
    shmctl(shm->info_.shmid, IPC_RMID, nullptr);
    if (!shm->attached_ || refused) {
        shm->attached_ = false;
        return nullptr;
    }
    return shm;
}

X11ShmImage::~X11ShmImage() {
    if (attached_) {
        XShmDetach(display_, &info_);
        XSync(display_, False);
    }
    if (image_) {
        image_->data = nullptr;  // the segment is not XDestroyImage's to free
        XDestroyImage(image_);
    }
    if (info_.shmaddr != reinterpret_cast<char*>(-1)) shmdt(info_.shmaddr);
}

bool X11ShmImage::get(Drawable drawable, int x, int y) {
    X11ErrorTrap trap(display_);
    const bool ok = XShmGetImage(display_, drawable, image_, x, y, AllPlanes) != 0;
    return ok && !trap.failed();
}

}  // namespace tessarin
