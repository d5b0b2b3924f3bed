/*
 * Asks the compositor for an activation token on a Wayland connection of its own, within one
 * deadline. A registry listener binds the activation global, a sync callback marks the end of the
 * first round trip, and then a committed token object's done event stores the token string.
 * dispatchUntil drives each wait with the prepare-read, flush, poll, read and dispatch cycle, and
 * both waits share the deadline set at the start.
 */
#include <poll.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/activation_token.h"
#include "xdg-activation-v1-client-protocol.h"

namespace tessarin {

namespace {

// Shared by both listeners through their data pointer; the token stays empty until the done event.
struct TokenRequest {
    xdg_activation_v1* activation = nullptr;
    std::string token;
    bool done = false;
};

void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t) {
    auto* request = static_cast<TokenRequest*>(data);
    // Only the first activation global is bound, at version 1.
    if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0 && !request->activation) {
        request->activation = static_cast<xdg_activation_v1*>(
            wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
    }
}

void globalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener = {global, globalRemove};

void tokenDone(void* data, xdg_activation_token_v1*, const char* token) {
    auto* request = static_cast<TokenRequest*>(data);
    request->token = token;
    request->done = true;
}

const xdg_activation_token_v1_listener kTokenListener = {tokenDone};

// Disconnects on every return path once the connection is open.
struct DisplayCloser {
    void operator()(wl_display* display) const { wl_display_disconnect(display); }
};

// Sends what is queued and handles the compositor's events until `until` holds; false when the
// connection fails or the time is up first. Never blocks longer than the time left.
template <typename Until>
bool dispatchUntil(wl_display* display, Until until,
                   std::chrono::steady_clock::time_point deadline) {
    while (!until()) {
        // A read cannot be prepared while events are queued, so those are dispatched first.
        while (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0) return false;
        }
        // The queued events may already have met the condition; the prepared read is then given
        // back.
        if (until()) {
            wl_display_cancel_read(display);
            return true;
        }
        // Sends the queued requests so the compositor can answer while poll waits.
        wl_display_flush(display);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd fd{wl_display_get_fd(display), POLLIN, 0};
        // duration_cast truncates, so under one millisecond left counts as none; a timeout or poll
        // failure also cancels the prepared read.
        if (left.count() <= 0 || ::poll(&fd, 1, int(left.count())) <= 0) {
            wl_display_cancel_read(display);
            return false;
        }
        if (wl_display_read_events(display) < 0) return false;
        if (wl_display_dispatch_pending(display) < 0) return false;
    }
    return true;
}

}  // namespace

std::string newActivationToken(int timeoutMs) {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    // Without WAYLAND_DISPLAY no connection is tried.
    if (!name || !*name) return {};
    std::unique_ptr<wl_display, DisplayCloser> display(wl_display_connect(nullptr));
    if (!display) return {};
    // One deadline for both waits keeps the whole call within timeoutMs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    TokenRequest request;
    wl_registry* registry = wl_display_get_registry(display.get());
    wl_registry_add_listener(registry, &kRegistryListener, &request);
    // One round trip brings every global.
    bool synced = false;
    wl_callback* sync = wl_display_sync(display.get());
    static const wl_callback_listener kSyncListener = {
        [](void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }};
    wl_callback_add_listener(sync, &kSyncListener, &synced);
    // The result is unchecked: without a bound global the token step is skipped.
    dispatchUntil(
        display.get(), [&] { return synced; }, deadline);
    wl_callback_destroy(sync);
    if (request.activation) {
        xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(request.activation);
        xdg_activation_token_v1_add_listener(token, &kTokenListener, &request);
        xdg_activation_token_v1_set_app_id(token, "tessarin");
        // The commit sends the request; the token arrives later in tokenDone.
        xdg_activation_token_v1_commit(token);
        dispatchUntil(
            display.get(), [&] { return request.done; }, deadline);
        xdg_activation_token_v1_destroy(token);
        // The token object and the global are destroyed before the registry; the display closes on
        // return.
        xdg_activation_v1_destroy(request.activation);
    }
    wl_registry_destroy(registry);
    // Empty when there was no activation global, no answer before the deadline, or a connection
    // failure.
    return request.token;
}

}  // namespace tessarin
