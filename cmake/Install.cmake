# The program's version for its own texts, its install rules for Linux desktops and the Debian
# package (cpack -G DEB). Included from the top-level CMakeLists.txt once the program exists.
#
# The version is project(VERSION) and nothing else: the About window, the AppStream release, the
# package, the Windows manifest (src/app) and the Windows zip's name (scripts/package.sh) all read
# it from there.

# The project's public address: the AppStream id is its reverse domain name and the screenshots
# in the AppStream file are served from it.
set(TESSARIN_WEB_URL "https://tessarin.example.org" CACHE STRING "The project's web address")
set(TESSARIN_APP_ID "org.example.tessarin.Tessarin" CACHE STRING
    "AppStream id and desktop entry name (reverse domain name of the web address)")
set(TESSARIN_MAINTAINER "Tessarin developers <tessarin@example.org>" CACHE STRING
    "Maintainer named in the Debian package")
# The day this version was released (AppStream release, package changelog).
set(TESSARIN_RELEASE_DATE "2026-12-13")

set(generated ${PROJECT_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/tessarin_version.h.in ${generated}/tessarin_version.h @ONLY)
target_include_directories(tessarin_windows PUBLIC ${generated})

if(NOT UNIX OR APPLE)
    return()
endif()

include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(res ${PROJECT_SOURCE_DIR}/resources)
execute_process(COMMAND date -u -R -d "${TESSARIN_RELEASE_DATE} 12:00" OUTPUT_VARIABLE changelog_date
                OUTPUT_STRIP_TRAILING_WHITESPACE)
configure_file(${res}/linux/tessarin.metainfo.xml.in ${generated}/${TESSARIN_APP_ID}.metainfo.xml @ONLY)
configure_file(${res}/linux/changelog.in ${generated}/changelog @ONLY)

# Debian wants the changelog and the manual page gzipped with no time stamp inside.
add_custom_command(
    OUTPUT ${generated}/changelog.gz ${generated}/tessarin.1.gz
    COMMAND gzip -9nc ${generated}/changelog > ${generated}/changelog.gz
    COMMAND gzip -9nc ${res}/linux/tessarin.1 > ${generated}/tessarin.1.gz
    DEPENDS ${generated}/changelog ${res}/linux/tessarin.1
    VERBATIM)
add_custom_target(tessarin_docs ALL DEPENDS ${generated}/changelog.gz ${generated}/tessarin.1.gz)

install(TARGETS tessarin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The desktop entry names the installed program by its full path: KWin (KDE Plasma) hands its
# screenshots (org.kde.KWin.ScreenShot2, listed under X-KDE-DBUS-Restricted-Interfaces) only to
# the program whose executable is the Exec of such an entry. The path is known at install time
# (cpack installs under /usr, cmake --install under its prefix), so the entry is written then.
install(CODE "
    set(bindir \"${CMAKE_INSTALL_BINDIR}\")
    if(NOT IS_ABSOLUTE \"\${bindir}\")
        set(bindir \"\${CMAKE_INSTALL_PREFIX}/\${bindir}\")
    endif()
    file(READ \"${res}/tessarin.desktop\" entry)
    string(REPLACE \"\nExec=tessarin\n\" \"\nExec=\${bindir}/tessarin\n\" entry \"\${entry}\")
    file(WRITE \"${generated}/tessarin.desktop\" \"\${entry}\")
")
install(FILES ${generated}/tessarin.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications RENAME ${TESSARIN_APP_ID}.desktop)
install(FILES ${generated}/${TESSARIN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${res}/icons/hicolor/${size}x${size}/tessarin.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${res}/icons/tessarin.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${generated}/tessarin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${res}/linux/copyright ${generated}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tessarin)

# cpack -G DEB: tessarin_VERSION_ARCH.deb, its library dependencies computed by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessarin)
set(CPACK_PACKAGE_VENDOR "Tessarin developers")
set(CPACK_PACKAGE_CONTACT "${TESSARIN_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screenshot tool: freeze a monitor, copy or save a framed region")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TESSARIN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TESSARIN_WEB_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Japanese texts need a Japanese gothic face; the style names Liberation Sans for Arial and for
# the English interface.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic | fonts-japanese-gothic")
# qt6-wayland: a Wayland session runs the program (and its capture) on Qt's Wayland platform.
# qt6-translations-l10n: Qt's own texts (file dialog, buttons) in Japanese for the Japanese
# interface. tesseract-ocr-jpn, tesseract-ocr-eng: the language data of text recognition (the
# engine, libtesseract5, comes in as a library dependency).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-liberation2, qt6-wayland, qt6-translations-l10n, tesseract-ocr-jpn, tesseract-ocr-eng")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# CPack puts the summary line ahead of this.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tessarin freezes one monitor's picture, lets you frame a region of it and
hands the region to the clipboard or to a JPEG or PNG file. At rest it is a
small always-on-top tool bar; Ctrl+Alt+G captures from anywhere on X11.
The user interface is in English or Japanese, following the desktop's
language.")
include(CPack)
