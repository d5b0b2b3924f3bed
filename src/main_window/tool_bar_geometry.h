#pragma once

namespace tessarin {

// A window manager's frame around the client area, in pixels on each side.
struct FrameMargins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const FrameMargins&, const FrameMargins&) = default;
};

// The client area of a framed window, on the root window.
struct ClientRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const ClientRect&, const ClientRect&) = default;
};

// Where the client area goes so that the frame's top-left corner is (frameLeft, frameTop) and
// the frame, margins included, is outerWidth x outerHeight. The client never gets smaller than
// minWidth x minHeight: under a frame too large for the outer size the window grows instead.
ClientRect framedClientRect(int frameLeft, int frameTop, const FrameMargins& margins,
                            int outerWidth, int outerHeight, int minWidth, int minHeight);

// The tool bar's client area as framedClientRect gives it, except under a frame the desktop
// draws without saying how large it is (frameUnreported, and margins of 0): no frame comes out
// of the outer size then, and a client of the whole outer size would show an empty band below
// the buttons. The client is the outer width by the minimum height (the button row), as under
// an X11 window manager whose title bar takes the rest of the outer height. Margins the desktop
// does report are taken as usual.
ClientRect toolBarClientRect(int frameLeft, int frameTop, const FrameMargins& margins,
                             bool frameUnreported, int outerWidth, int outerHeight, int minWidth,
                             int minHeight);

}  // namespace tessarin
