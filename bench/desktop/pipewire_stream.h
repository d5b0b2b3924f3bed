#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// A running PipeWire video stream whose frames go to a callback on PipeWire's own thread.
struct pipewire_stream;

// Called for each frame with pixels: 4 bytes a pixel (blue, green, red, unused, or red first
// when red_first), `stride` bytes a row, and the frame's arrival in CLOCK_MONOTONIC nanoseconds
// (taken before anything else is done with it).
typedef void (*pipewire_frame_callback)(void* user, const uint8_t* pixels, int width, int height,
                                        int stride, int red_first, int64_t arrived_ns);

// Connects to PipeWire (fd < 0: the user's daemon) and streams the node's frames to `callback`.
// Returns NULL when PipeWire cannot be reached.
struct pipewire_stream* pipewire_stream_start(int fd, uint32_t node,
                                              pipewire_frame_callback callback, void* user);
void pipewire_stream_stop(struct pipewire_stream* stream);

#ifdef __cplusplus
}
#endif
