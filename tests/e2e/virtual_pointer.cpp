// A pointer for the end-to-end tests in a wlroots compositor (sway) that has no pointer device of
// its own: a virtual pointer (wlr-virtual-pointer-unstable-v1) mapped to one output, moved to
// points of that output and its left button pressed and released.
//   virtual_pointer [--output NAME] [COMMAND...]
// Coordinates are the output's logical units (its pixels divided by its scale), 0,0 its top-left
// corner, whatever its place in the layout: the pointer is mapped to the output (the manager's
// version 2) and each absolute motion takes the output's logical size (xdg-output) as its extent,
// so the compositor places it at exactly that point of the output. Without --output, the first
// output the compositor announces.
// Commands, one per argument or, without any, one per line of standard input; after each the
// compositor has taken it (a round trip) and, from standard input, "ok" is written on a line of
// standard output, so a script can wait for each:
//   move X Y     the pointer to X,Y
//   down | up    the left button pressed or released
//   click        down and up
//   sleep MS     a pause
// The device lives as long as the program: a script keeps one running for a whole test (each new
// device makes clients bind their pointer anew). Exits 0 on success, 1 with the reason on
// standard error otherwise.
#include <linux/input-event-codes.h>
#include <time.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace {

struct Output {
    wl_output* output = nullptr;
    zxdg_output_v1* xdg_output = nullptr;
    std::string name;
    int32_t logical_width = 0;
    int32_t logical_height = 0;
};

struct Globals {
    wl_seat* seat = nullptr;
    zwlr_virtual_pointer_manager_v1* pointer_manager = nullptr;
    zxdg_output_manager_v1* output_manager = nullptr;
    std::vector<std::unique_ptr<Output>> outputs;  // listeners hold their addresses
};

void on_global(void* data, wl_registry* registry, uint32_t name, const char* interface,
               uint32_t version) {
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && globals->seat == nullptr) {
        globals->seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0 &&
               version >= 2) {
        globals->pointer_manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 2));
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0 && version >= 2) {
        globals->output_manager = static_cast<zxdg_output_manager_v1*>(
            wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, 2));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        auto output = std::make_unique<Output>();
        output->output =
            static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1));
        globals->outputs.push_back(std::move(output));
    }
}

void on_global_remove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registry_listener = {on_global, on_global_remove};

void on_logical_position(void*, zxdg_output_v1*, int32_t, int32_t) {}

void on_logical_size(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
    auto* output = static_cast<Output*>(data);
    output->logical_width = width;
    output->logical_height = height;
}

void on_done(void*, zxdg_output_v1*) {}

void on_name(void* data, zxdg_output_v1*, const char* name) {
    static_cast<Output*>(data)->name = name;
}

void on_description(void*, zxdg_output_v1*, const char*) {}

const zxdg_output_v1_listener xdg_output_listener = {on_logical_position, on_logical_size, on_done,
                                                     on_name, on_description};

uint32_t now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint32_t>(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

int fail(const std::string& why) {
    std::fprintf(stderr, "virtual_pointer: %s\n", why.c_str());
    return 1;
}

struct Pointer {
    wl_display* display;
    zwlr_virtual_pointer_v1* device;
    uint32_t width;
    uint32_t height;
};

// Runs one command line; false with the reason in `error` when it is not understood.
bool run(Pointer& p, const std::string& line, std::string& error) {
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    if (verb == "move") {
        long x = -1;
        long y = -1;
        if (!(words >> x >> y) || x < 0 || y < 0 || x > static_cast<long>(p.width) ||
            y > static_cast<long>(p.height)) {
            error = "move wants X Y within the output's " + std::to_string(p.width) + "x" +
                    std::to_string(p.height) + ": " + line;
            return false;
        }
        zwlr_virtual_pointer_v1_motion_absolute(p.device, now_ms(), static_cast<uint32_t>(x),
                                                static_cast<uint32_t>(y), p.width, p.height);
        zwlr_virtual_pointer_v1_frame(p.device);
    } else if (verb == "down" || verb == "up") {
        zwlr_virtual_pointer_v1_button(
            p.device, now_ms(), BTN_LEFT,
            verb == "down" ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
        zwlr_virtual_pointer_v1_frame(p.device);
    } else if (verb == "click") {
        return run(p, "down", error) && run(p, "up", error);
    } else if (verb == "sleep") {
        long ms = -1;
        if (!(words >> ms) || ms < 0) {
            error = "sleep wants milliseconds: " + line;
            return false;
        }
        timespec t{ms / 1000, (ms % 1000) * 1000000};
        nanosleep(&t, nullptr);
    } else if (!verb.empty()) {
        error = "unknown command: " + line;
        return false;
    }
    if (wl_display_roundtrip(p.display) < 0) {
        error = "the connection to the compositor was lost";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string wanted;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--output") == 0) {
        wanted = argv[2];
        first = 3;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return fail("no Wayland display (WAYLAND_DISPLAY)");
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, &globals);
    wl_display_roundtrip(display);
    if (globals.pointer_manager == nullptr)
        return fail("the compositor offers no zwlr_virtual_pointer_manager_v1 version 2");
    if (globals.output_manager == nullptr)
        return fail("the compositor offers no zxdg_output_manager_v1 version 2");
    for (auto& output : globals.outputs) {
        output->xdg_output =
            zxdg_output_manager_v1_get_xdg_output(globals.output_manager, output->output);
        zxdg_output_v1_add_listener(output->xdg_output, &xdg_output_listener, output.get());
    }
    wl_display_roundtrip(display);
    Output* target = nullptr;
    for (auto& output : globals.outputs) {
        if (wanted.empty() || output->name == wanted) {
            target = output.get();
            break;
        }
    }
    if (target == nullptr) return fail("no output " + (wanted.empty() ? "at all" : wanted));
    if (target->logical_width <= 0 || target->logical_height <= 0)
        return fail("the output " + target->name + " has no logical size");

    Pointer p{display,
              zwlr_virtual_pointer_manager_v1_create_virtual_pointer_with_output(
                  globals.pointer_manager, globals.seat, target->output),
              static_cast<uint32_t>(target->logical_width),
              static_cast<uint32_t>(target->logical_height)};
    if (wl_display_roundtrip(display) < 0) return fail("the compositor refused the pointer");

    std::string error;
    if (first < argc) {
        for (int i = first; i < argc; ++i)
            if (!run(p, argv[i], error)) return fail(error);
    } else {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (!run(p, line, error)) return fail(error);
            std::cout << "ok" << std::endl;
        }
    }
    zwlr_virtual_pointer_v1_destroy(p.device);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
