// set_primary_monitor NAME: makes the RandR monitor NAME the primary one, its place and size
// kept, as a desktop's display settings do. The X server refuses a monitor whose name exists,
// so it is deleted and set anew with the server grabbed: clients see one change, in which no
// monitor comes or goes and only the primary one differs.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstring>

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(nullptr);
    if (!display || argc < 2) return 2;
    const Window root = DefaultRootWindow(display);
    int count = 0;
    bool found = false;
    XRRMonitorInfo* monitors = XRRGetMonitors(display, root, False, &count);
    XGrabServer(display);
    for (int i = 0; i < count; ++i) {
        char* name = XGetAtomName(display, monitors[i].name);
        if (std::strcmp(name, argv[1]) == 0) {
            const XRRMonitorInfo& old = monitors[i];
            XRRMonitorInfo* primary = XRRAllocateMonitor(display, old.noutput);
            primary->name = old.name;
            primary->primary = True;
            primary->x = old.x;
            primary->y = old.y;
            primary->width = old.width;
            primary->height = old.height;
            primary->mwidth = old.mwidth;
            primary->mheight = old.mheight;
            for (int o = 0; o < old.noutput; ++o) primary->outputs[o] = old.outputs[o];
            XRRDeleteMonitor(display, root, old.name);
            XRRSetMonitor(display, root, primary);
            XRRFreeMonitors(primary);
            found = true;
        }
        XFree(name);
    }
    XUngrabServer(display);
    XSync(display, False);
    XRRFreeMonitors(monitors);
    XCloseDisplay(display);
    return found ? 0 : 1;
}
