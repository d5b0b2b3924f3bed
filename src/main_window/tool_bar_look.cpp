/*
 * Chooses the tool bar's title strip, hiding method and frame reporting from Qt's platform name
 * and the current desktop list.
 */
#include "main_window/tool_bar_look.h"

#include "desktop/desktop_session.h"

namespace tessarin {

ToolBarLook toolBarLook(std::string_view platform, std::string_view currentDesktop) {
    if (platform.substr(0, 7) != "wayland") return {};
    if (desktopListed(currentDesktop, "KDE")) return {false, ToolBarHiding::ClearFullScreen, true};
    return {true, ToolBarHiding::ClearInPlace};
}

}  // namespace tessarin
