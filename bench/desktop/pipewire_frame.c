// One frame of a portal screen cast, for the screen-cast probe: the first frame of a
// pipewire_stream.
#include "pipewire_frame.h"

#include <pthread.h>
#include <time.h>

#include "pipewire_stream.h"

// Shared between the waiting caller and on_frame on PipeWire's thread; the mutex guards done,
// width and height, and done is set once, so the first frame's size is the one kept.
struct first_frame {
    pthread_mutex_t mutex;
    pthread_cond_t arrived;
    int done;
    int width;
    int height;
};

// On PipeWire's thread.
static void on_frame(void* user, const uint8_t* pixels, int width, int height, int stride,
                     int red_first, int64_t arrived_ns) {
    (void)pixels;
    (void)stride;
    (void)red_first;
    (void)arrived_ns;
    struct first_frame* f = user;
    pthread_mutex_lock(&f->mutex);
    // Frames keep arriving until the stream is stopped; every one after the first is ignored here.
    if (!f->done) {
        f->done = 1;
        f->width = width;
        f->height = height;
        pthread_cond_signal(&f->arrived);
    }
    pthread_mutex_unlock(&f->mutex);
}

int pipewire_first_frame(int fd, uint32_t node, int timeout_ms, int* width, int* height) {
    struct first_frame f = {PTHREAD_MUTEX_INITIALIZER, PTHREAD_COND_INITIALIZER, 0, 0, 0};
    struct pipewire_stream* stream = pipewire_stream_start(fd, node, on_frame, &f);
    if (!stream) return -1;
    struct timespec until;
    // pthread_cond_timedwait takes an absolute CLOCK_REALTIME deadline. For timeout_ms 2500 it
    // adds 2 s and 500,000,000 ns, and a sum of 1.7e9 ns carries into one more second.
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_sec += timeout_ms / 1000;
    until.tv_nsec += (long)(timeout_ms % 1000) * 1000000L;
    if (until.tv_nsec >= 1000000000L) {
        until.tv_nsec -= 1000000000L;
        until.tv_sec += 1;
    }
    pthread_mutex_lock(&f.mutex);
    // The loop absorbs spurious wakeups; any nonzero return, a timeout included, ends the wait.
    while (!f.done) {
        if (pthread_cond_timedwait(&f.arrived, &f.mutex, &until) != 0) break;
    }
    const int result = f.done ? 0 : -1;
    if (f.done) {
        *width = f.width;
        *height = f.height;
    }
    pthread_mutex_unlock(&f.mutex);
    // The mutex is released first, so that a frame callback waiting for it can finish before the
    // stream is torn down.
    pipewire_stream_stop(stream);
    return result;
}
