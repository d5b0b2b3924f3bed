# GoogleTest: Debian's package on the host, built from Debian's sources when cross-compiling.
if(CMAKE_CROSSCOMPILING)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    # Newer googletest sources define the GTest:: aliases themselves.
    foreach(lib gtest gtest_main gmock)
        if(NOT TARGET GTest::${lib})
            add_library(GTest::${lib} ALIAS ${lib})
        endif()
    endforeach()
else()
    find_package(GTest REQUIRED)
endif()

# A Windows cross build runs its tests under wine through scripts/wine-run.sh, in a wine prefix
# inside the build folder (scripts/test-windows.sh starts it inside an Xvfb). The Qt tests run
# there on Qt's offscreen platform, which the Windows Qt SDK carries besides qwindows; with
# TESSARIN_WINE_QT_TESTS off they stay out of the build and show as disabled tests.
if(CMAKE_CROSSCOMPILING AND WIN32)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh
        CACHE FILEPATH "Runs a cross-built test program")
    option(TESSARIN_WINE_QT_TESTS "Windows cross build: also build and run the Qt tests under wine" ON)
endif()

# tessarin_add_test(NAME SOURCES ... [LIBS ...] [OFFSCREEN] [XVFB] [XVFB_ARGS ...] [LABELS ...])
#   OFFSCREEN: Qt's offscreen platform, no X server needed.
#   XVFB: run inside a private Xvfb started by tests/with-xvfb.sh; XVFB_ARGS go to that script
#         (for example --screen 3840x2160 or --monitors "1920x1080+0+0 1920x1080+1920+0").
#         In a Windows cross build the test runs under wine on the display that
#         scripts/test-windows.sh provides.
function(tessarin_add_test name)
    cmake_parse_arguments(T "OFFSCREEN;XVFB" "TIMEOUT" "SOURCES;LIBS;XVFB_ARGS;LABELS" ${ARGN})
    set(wine_env "")
    set(wine_skip OFF)
    if(CMAKE_CROSSCOMPILING AND WIN32)
        set(uses_qt ${T_OFFSCREEN})
        foreach(lib IN LISTS T_LIBS)
            if(lib MATCHES "^(tessarin_windows|tessarin_widgets|tessarin_export|tessarin_resources|Qt6::)")
                set(uses_qt ON)
            endif()
        endforeach()
        if(uses_qt AND NOT TESSARIN_WINE_QT_TESTS)
            set(wine_skip ON)
        endif()
        list(APPEND wine_env "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix")
        if(TARGET Qt6::Core)
            list(APPEND wine_env "TESSARIN_QT_BIN=$<TARGET_FILE_DIR:Qt6::Core>")
        endif()
    endif()
    add_executable(${name} ${T_SOURCES})
    if(wine_skip)
        # Kept as a target and a disabled test so the folder's own settings still apply.
        set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    tessarin_warnings(${name})
    if(T_XVFB AND NOT CMAKE_CROSSCOMPILING)
        add_test(NAME ${name}
                 COMMAND ${PROJECT_SOURCE_DIR}/tests/with-xvfb.sh ${T_XVFB_ARGS} -- $<TARGET_FILE:${name}>)
        list(APPEND T_LABELS x11)
    else()
        add_test(NAME ${name} COMMAND ${name})
    endif()
    set(env "")
    if(T_OFFSCREEN)
        list(APPEND env QT_QPA_PLATFORM=offscreen)
    endif()
    list(APPEND env "TESSARIN_SOURCE_DIR=${PROJECT_SOURCE_DIR}" ${wine_env})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
    if(wine_skip)
        set_tests_properties(${name} PROPERTIES DISABLED ON)
    endif()
    if(T_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
    endif()
    if(T_TIMEOUT)
        set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
    else()
        set_tests_properties(${name} PROPERTIES TIMEOUT 300)
    endif()
endfunction()
