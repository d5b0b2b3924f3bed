#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "capture/wayland/wayland_outputs.h"

struct wl_display;
struct wl_registry;
struct wl_output;
struct wl_shm;
struct zwlr_screencopy_manager_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

namespace tessarin {

// Our own connection to the compositor ($WAYLAND_DISPLAY), apart from Qt's: the outputs with
// their positions, shared memory, and the wlroots screen-copy manager when the compositor has
// one. It is meant to be kept: refresh() takes in the outputs plugged in or removed since.
class WaylandConnection {
  public:
    struct Output {
        wl_output* output = nullptr;
        zxdg_output_v1* xdgOutput = nullptr;
        std::uint32_t name = 0;  // the compositor's name of the global
        WaylandOutputInfo info;
    };

    // nullptr when there is no compositor to connect to, or it does not answer within 200 ms.
    // A compositor without screen copy is asked once (the list of its globals): the outputs are
    // not described then.
    static std::unique_ptr<WaylandConnection> connect();
    ~WaylandConnection();
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    wl_display* display() const { return display_; }
    wl_shm* shm() const { return shm_; }
    zwlr_screencopy_manager_v1* screencopy() const { return screencopy_; }
    const std::vector<std::unique_ptr<Output>>& outputs() const { return outputs_; }

    // Reads and handles the compositor's events until `done` answers true; false on a lost
    // connection or when timeoutMs passes first (0: only what has arrived already).
    bool dispatchUntil(const std::function<bool()>& done, int timeoutMs);
    // The compositor has handled every request sent so far, within timeoutMs.
    bool roundtrip(int timeoutMs);
    // Handles what the compositor has sent since (outputs plugged in, removed or changed) without
    // waiting, except for a round trip (200 ms at most) when an output came that is not described
    // yet; false on a lost connection.
    bool refresh();

  private:
    WaylandConnection() = default;
    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version);
    static void globalRemove(void* data, wl_registry* registry, std::uint32_t name);
    void describe(Output& output);

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_shm* shm_ = nullptr;
    zwlr_screencopy_manager_v1* screencopy_ = nullptr;
    zxdg_output_manager_v1* xdgOutputs_ = nullptr;
    std::vector<std::unique_ptr<Output>> outputs_;
    bool undescribed_ = false;  // an output was bound whose first events have not been read
};

}  // namespace tessarin
