#include "main_window/tool_bar_look.h"

#include <algorithm>
#include <cctype>

namespace tessarin {

namespace {
bool listsDesktop(std::string_view list, std::string_view name) {
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string_view::npos) end = list.size();
        const std::string_view item = list.substr(start, end - start);
        if (item.size() == name.size() &&
            std::equal(item.begin(), item.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            })) {
            return true;
        }
        start = end + 1;
    }
    return false;
}
}  // namespace

ToolBarLook toolBarLook(std::string_view platform, std::string_view currentDesktop) {
    if (platform.substr(0, 7) != "wayland") return {};
    if (listsDesktop(currentDesktop, "KDE")) return {false, ToolBarHiding::ClearFullScreen};
    return {true, ToolBarHiding::ClearInPlace};
}

}  // namespace tessarin
