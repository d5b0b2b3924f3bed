#include "capture/x11/x11_shm_segment.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include "capture/x11/x11_error_trap.h"

namespace tessarin {

std::shared_ptr<X11ShmSegment> X11ShmSegment::create(Display* display, std::size_t bytes) {
    if (!XShmQueryExtension(display) || bytes == 0) return nullptr;
    std::shared_ptr<X11ShmSegment> segment(new X11ShmSegment(display));
    XShmSegmentInfo& info = segment->info_;
    info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (info.shmid < 0) return nullptr;
    info.shmaddr = static_cast<char*>(shmat(info.shmid, nullptr, 0));
    segment->mapped_ = info.shmaddr != reinterpret_cast<char*>(-1);
    info.readOnly = False;

    bool refused = true;
    if (segment->mapped_) {
        X11ErrorTrap trap(display);
        segment->attached_ = XShmAttach(display, &info) != 0;
        refused = trap.failed();
        if (refused && segment->attached_) {
            // The server holds no segment under this id, so the detach fails too: here, where
            // the trap catches it, and not in the destructor, where the program's own error
            // handler would get it (Xlib's default one ends the process).
            XShmDetach(display, &info);
            trap.failed();
            segment->attached_ = false;
        }
    }
    // Once both sides are attached the segment can be marked for removal: it then goes away
    // with the last detach, even if this process dies.
    shmctl(info.shmid, IPC_RMID, nullptr);
    if (!segment->attached_ || refused) return nullptr;
    return segment;
}

X11ShmSegment::~X11ShmSegment() {
    if (attached_) {
        XShmDetach(display_, &info_);
        XSync(display_, False);
    }
    if (mapped_) shmdt(info_.shmaddr);
}

}  // namespace tessarin
