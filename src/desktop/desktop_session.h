#pragma once

#include <string>
#include <string_view>

namespace tessarin {

// Which desktop this session runs, as its XDG_CURRENT_DESKTOP says (names separated by
// colons, most specific first, such as "ubuntu:GNOME"). Every part of the program that acts
// differently on a desktop asks here.
struct DesktopSession {
    std::string currentDesktop;  // the variable as it was read
    bool gnome = false;
    bool kde = false;
};

// Whether the colon-separated list names this desktop; names match whole and without regard to
// case ("KDEX" is not "KDE").
bool desktopListed(std::string_view currentDesktop, std::string_view name);

DesktopSession desktopSessionFrom(std::string_view currentDesktop);

// The session's own, read from the environment at each call (a test may change it).
DesktopSession currentDesktopSession();

}  // namespace tessarin
