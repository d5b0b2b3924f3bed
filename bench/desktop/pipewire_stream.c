// A PipeWire video stream kept running, each frame handed to a callback (screen_watch, and the
// screen-cast probe's first frame).
#include "pipewire_stream.h"

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <stdlib.h>
#include <time.h>

// Owns the thread loop, context, core connection and stream. on_param_changed fills format and
// on_process reads it, both on the loop's thread. callback and user are set before anything can
// run.
struct pipewire_stream {
    struct pw_thread_loop* loop;
    struct pw_context* context;
    struct pw_core* core;
    struct pw_stream* stream;
    struct spa_hook listener;
    struct spa_video_info_raw format;
    pipewire_frame_callback callback;
    void* user;
};

// Called when the format is agreed. The negotiated size and pixel format are saved for on_process,
// and the reply asks for MemFd or MemPtr buffers, which PW_STREAM_FLAG_MAP_BUFFERS makes readable
// through d->data. A null param or any other id leaves everything as it is.
static void on_param_changed(void* data, uint32_t id, const struct spa_pod* param) {
    struct pipewire_stream* s = data;
    if (!param || id != SPA_PARAM_Format) return;
    spa_format_video_raw_parse(param, &s->format);
    // Pixels in memory we can map (not GPU buffers).
    uint8_t buffer[256];
    struct spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    const struct spa_pod* params[1];
    params[0] = spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_dataType,
        SPA_POD_Int((1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr)));
    pw_stream_update_params(s->stream, params, 1);
}

static void on_process(void* data) {
    struct pipewire_stream* s = data;
    struct timespec now;
    // The timestamp is taken before dequeuing, so it reflects when the frame reached us and not
    // the callback's work.
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t arrived = (int64_t)now.tv_sec * 1000000000LL + now.tv_nsec;
    struct pw_buffer* b = pw_stream_dequeue_buffer(s->stream);
    if (!b) return;
    const struct spa_data* d = &b->buffer->datas[0];
    // A buffer without mapped data or with an empty chunk skips the callback, but is still queued
    // back below.
    if (d->data && d->chunk && d->chunk->size > 0) {
        const int width = (int)s->format.size.width, height = (int)s->format.size.height;
        // A stride of 0 means packed rows: width 1920 gives 7680 bytes a row.
        const int stride = d->chunk->stride > 0 ? d->chunk->stride : width * 4;
        const int red_first =
            s->format.format == SPA_VIDEO_FORMAT_RGBx || s->format.format == SPA_VIDEO_FORMAT_RGBA;
        s->callback(s->user, (const uint8_t*)d->data + d->chunk->offset, width, height, stride,
                    red_first, arrived);
    }
    // The buffer goes back to the stream once the callback returns, so the callback must copy any
    // pixels it keeps.
    pw_stream_queue_buffer(s->stream, b);
}

static const struct pw_stream_events events = {
    PW_VERSION_STREAM_EVENTS,
    .param_changed = on_param_changed,
    .process = on_process,
};

struct pipewire_stream* pipewire_stream_start(int fd, uint32_t node,
                                              pipewire_frame_callback callback, void* user) {
    pw_init(NULL, NULL);
    struct pipewire_stream* s = calloc(1, sizeof *s);
    s->callback = callback;
    s->user = user;
    s->loop = pw_thread_loop_new("tessarin-watch", NULL);
    s->context = pw_context_new(pw_thread_loop_get_loop(s->loop), NULL, 0);
    // The loop is locked before it starts, so no stream event runs until the listener and
    // connection are in place; the unlock below lets it run.
    pw_thread_loop_lock(s->loop);
    pw_thread_loop_start(s->loop);
    // A non-negative fd is the remote handed over by the portal. Otherwise it connects to the
    // user's own daemon.
    s->core = fd >= 0 ? pw_context_connect_fd(s->context, fd, NULL, 0)
                      : pw_context_connect(s->context, NULL, 0);
    // On failure, everything made so far is undone in reverse order.
    if (!s->core) {
        pw_thread_loop_unlock(s->loop);
        pw_thread_loop_stop(s->loop);
        pw_context_destroy(s->context);
        pw_thread_loop_destroy(s->loop);
        free(s);
        return NULL;
    }
    s->stream = pw_stream_new(s->core, "tessarin-watch",
                              pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                                                "Capture", PW_KEY_MEDIA_ROLE, "Screen", NULL));
    pw_stream_add_listener(s->stream, &s->listener, &events, s);
    uint8_t buffer[1024];
    struct spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    // Offered choices: BGRx is the default format, and the size defaults to 1920x1080 within 1x1
    // to 16384x16384. The frame rate ranges from 0/1 (variable) up to 1000/1.
    struct spa_rectangle size = SPA_RECTANGLE(1920, 1080), least = SPA_RECTANGLE(1, 1),
                         most = SPA_RECTANGLE(16384, 16384);
    struct spa_fraction rate = SPA_FRACTION(0, 1), fastest = SPA_FRACTION(1000, 1);
    const struct spa_pod* params[1];
    params[0] = spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
        SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
        SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(4, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx,
                               SPA_VIDEO_FORMAT_BGRA, SPA_VIDEO_FORMAT_RGBx),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&size, &least, &most),
        SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&rate, &rate, &fastest));
    pw_stream_connect(s->stream, PW_DIRECTION_INPUT, node,
                      PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS, params, 1);
    pw_thread_loop_unlock(s->loop);
    return s;
}

// A null stream is accepted. The stream and core are destroyed under the loop lock, because the
// loop thread may be using them; the thread is stopped before the context and loop are freed.
void pipewire_stream_stop(struct pipewire_stream* s) {
    if (!s) return;
    pw_thread_loop_lock(s->loop);
    pw_stream_destroy(s->stream);
    pw_core_disconnect(s->core);
    pw_thread_loop_unlock(s->loop);
    pw_thread_loop_stop(s->loop);
    pw_context_destroy(s->context);
    pw_thread_loop_destroy(s->loop);
    free(s);
}
