#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Connects to the PipeWire remote the portal handed over (fd, taken over), links to the screen
// cast's node and waits up to timeout_ms for one frame with pixels. Returns 0 with the frame's
// size, or -1.
int pipewire_first_frame(int fd, uint32_t node, int timeout_ms, int* width, int* height);

#ifdef __cplusplus
}
#endif
