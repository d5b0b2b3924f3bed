#include "platform/x11/x11_key_state.h"

#include <X11/XKBlib.h>

#include <utility>

namespace tessarin {

X11KeyState::X11KeyState(XDisplayPtr display)
    : display_(std::move(display)), table_(VirtualKeyTable::fromDisplay(display_.get())) {
    // Xlib speaks XKB to the server, which then sends an XKB-aware client no core MappingNotify
    // unless it asks for the XKB keyboard events; those are selected here.
    int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (XkbQueryExtension(display_.get(), &opcode, &xkbEventBase_, &error, &major, &minor)) {
        constexpr unsigned long kEvents = XkbMapNotifyMask | XkbNewKeyboardNotifyMask;
        XkbSelectEvents(display_.get(), XkbUseCoreKbd, kEvents, kEvents);
    } else {
        xkbEventBase_ = -1;
    }
}

void X11KeyState::refresh() {
    char keymap[KeycodeBits::kBytes] = {};
    XQueryKeymap(display_.get(), keymap);
    held_ = KeycodeBits::fromKeymap(keymap);
    followMappingChanges();
}

bool X11KeyState::isDown(std::uint16_t virtualKey) const {
    return table_.hasKey(virtualKey) && held_.intersects(table_.keycodes(virtualKey));
}

// The reply to XQueryKeymap has just been read, so any mapping event sent before it is already
// queued: looking costs no round trip, and the table is only rebuilt (and memory only
// allocated) when the mapping has really changed.
void X11KeyState::followMappingChanges() {
    bool changed = false;
    while (XEventsQueued(display_.get(), QueuedAlready) > 0) {
        XkbEvent event;  // a core XEvent, or an XKB one viewed through its own members
        XNextEvent(display_.get(), &event.core);
        if (event.type == MappingNotify && event.core.xmapping.request != MappingPointer) {
            XRefreshKeyboardMapping(&event.core.xmapping);
            changed = true;
        } else if (event.type == xkbEventBase_) {
            const int kind = event.any.xkb_type;
            changed = changed || kind == XkbMapNotify || kind == XkbNewKeyboardNotify;
        }
    }
    if (changed) table_ = VirtualKeyTable::fromDisplay(display_.get());
}

}  // namespace tessarin
