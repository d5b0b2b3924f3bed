# Client code generated from Wayland protocol XML files at build time.
#   tessarin_wayland_protocols(TARGET WAYLAND_CLIENT_TARGET XML...)
# makes the static library TARGET of each file's client header and code (wayland-scanner's
# client-header and private-code), in the build folder's TARGET/, on the include path of whatever
# links TARGET, which links libwayland-client (WAYLAND_CLIENT_TARGET, an imported pkg-config
# target). Callers build it only where wayland-scanner is there.
function(tessarin_wayland_protocols target client)
    find_program(TESSARIN_WAYLAND_SCANNER wayland-scanner REQUIRED)
    set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target})
    file(MAKE_DIRECTORY ${generated})
    set(sources "")
    foreach(xml ${ARGN})
        get_filename_component(name ${xml} NAME_WE)
        add_custom_command(
            OUTPUT ${generated}/${name}-client-protocol.h ${generated}/${name}-protocol.c
            COMMAND ${TESSARIN_WAYLAND_SCANNER} client-header ${xml}
                    ${generated}/${name}-client-protocol.h
            COMMAND ${TESSARIN_WAYLAND_SCANNER} private-code ${xml} ${generated}/${name}-protocol.c
            DEPENDS ${xml} VERBATIM)
        list(APPEND sources ${generated}/${name}-client-protocol.h ${generated}/${name}-protocol.c)
    endforeach()
    # Generated code: built apart, without our warning flags.
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${generated})
    target_link_libraries(${target} PUBLIC ${client})
    set_target_properties(${target} PROPERTIES AUTOMOC OFF)
endfunction()
