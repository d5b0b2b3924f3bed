/*
 * Turns the XDG_CURRENT_DESKTOP text into a DesktopSession. desktopListed walks the
 * colon-separated names, trims each one and compares it to a name without regard to case.
 * desktopSessionFrom keeps the raw text and sets the GNOME and KDE flags from it.
 * currentDesktopSession feeds it the environment variable.
 */
#include "desktop/desktop_session.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace tessarin {

namespace {
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}
}  // namespace

bool desktopListed(std::string_view currentDesktop, std::string_view name) {
    std::size_t start = 0;
    // The test is `<=`, not `<`, so the item after the last colon is still read. For
    // "ubuntu:GNOME" (size 12) the items are [0,6) and then [7,12); start then becomes 13 and the
    // loop ends. An empty string yields one empty item and returns false.
    while (start <= currentDesktop.size()) {
        std::size_t end = currentDesktop.find(':', start);
        if (end == std::string_view::npos) end = currentDesktop.size();
        const std::string_view item = trimmed(currentDesktop.substr(start, end - start));
        // Empty items, as from "::" or a trailing colon, never match. The size test must come
        // before std::equal, which reads `name` for as many characters as `item` has.
        if (!item.empty() && item.size() == name.size() &&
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

DesktopSession desktopSessionFrom(std::string_view currentDesktop) {
    DesktopSession session;
    session.currentDesktop = std::string(currentDesktop);
    session.gnome = desktopListed(currentDesktop, "GNOME");
    session.kde = desktopListed(currentDesktop, "KDE");
    return session;
}

DesktopSession currentDesktopSession() {
    const char* value = std::getenv("XDG_CURRENT_DESKTOP");
    // An unset variable gives an empty view, so both flags stay false.
    return desktopSessionFrom(value ? std::string_view(value) : std::string_view());
}

}  // namespace tessarin
