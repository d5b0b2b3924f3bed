// One frame of a portal screen cast through libpipewire, for the screen-cast probe.
#include "pipewire_frame.h"

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/utils/result.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

struct probe {
    struct pw_thread_loop* loop;
    struct pw_stream* stream;
    struct spa_video_info_raw format;
    int done;
};

static void on_param_changed(void* data, uint32_t id, const struct spa_pod* param) {
    struct probe* p = data;
    if (!param || id != SPA_PARAM_Format) return;
    spa_format_video_raw_parse(param, &p->format);
    // Pixels in memory we can map (not GPU buffers).
    uint8_t buffer[256];
    struct spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    const struct spa_pod* params[1];
    params[0] = spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_dataType,
        SPA_POD_Int((1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr)));
    pw_stream_update_params(p->stream, params, 1);
}

static void on_state_changed(void* data, enum pw_stream_state old, enum pw_stream_state state,
                             const char* error) {
    (void)data;
    (void)old;
    if (getenv("TESSARIN_PROBE_DEBUG"))
        fprintf(stderr, "stream: %s %s\n", pw_stream_state_as_string(state), error ? error : "");
}

static void on_process(void* data) {
    struct probe* p = data;
    struct pw_buffer* b = pw_stream_dequeue_buffer(p->stream);
    if (!b) return;
    const struct spa_data* d = &b->buffer->datas[0];
    if (d->chunk && d->chunk->size > 0 && !p->done) {
        p->done = 1;
        pw_thread_loop_signal(p->loop, 0);
    }
    pw_stream_queue_buffer(p->stream, b);
}

static const struct pw_stream_events events = {
    PW_VERSION_STREAM_EVENTS,
    .state_changed = on_state_changed,
    .param_changed = on_param_changed,
    .process = on_process,
};

int pipewire_first_frame(int fd, uint32_t node, int timeout_ms, int* width, int* height) {
    pw_init(NULL, NULL);
    struct probe p = {0};
    p.loop = pw_thread_loop_new("tessarin-probe", NULL);
    struct pw_context* context = pw_context_new(pw_thread_loop_get_loop(p.loop), NULL, 0);
    pw_thread_loop_lock(p.loop);
    pw_thread_loop_start(p.loop);
    struct pw_core* core = pw_context_connect_fd(context, fd, NULL, 0);
    int result = -1;
    if (core) {
        p.stream =
            pw_stream_new(core, "tessarin-probe",
                          pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                                            "Capture", PW_KEY_MEDIA_ROLE, "Screen", NULL));
        struct spa_hook listener;
        pw_stream_add_listener(p.stream, &listener, &events, &p);
        uint8_t buffer[1024];
        struct spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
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
        pw_stream_connect(p.stream, PW_DIRECTION_INPUT, node,
                          PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS, params, 1);
        struct timespec until;
        clock_gettime(CLOCK_REALTIME, &until);
        until.tv_sec += timeout_ms / 1000;
        until.tv_nsec += (long)(timeout_ms % 1000) * 1000000L;
        if (until.tv_nsec >= 1000000000L) {
            until.tv_nsec -= 1000000000L;
            until.tv_sec += 1;
        }
        while (!p.done) {
            if (pw_thread_loop_timed_wait_full(p.loop, &until) != 0) break;
        }
        if (p.done) {
            *width = (int)p.format.size.width;
            *height = (int)p.format.size.height;
            result = 0;
        }
        pw_stream_destroy(p.stream);
        pw_core_disconnect(core);
    }
    pw_thread_loop_unlock(p.loop);
    pw_thread_loop_stop(p.loop);
    pw_context_destroy(context);
    pw_thread_loop_destroy(p.loop);
    return result;
}
