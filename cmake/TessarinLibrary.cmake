# tessarin_library(NAME [QT] SOURCES ... [LINKS ...]): one static library of a src/ folder.
#   QT: links Qt Widgets and builds with Qt's keywords off.
function(tessarin_library name)
    cmake_parse_arguments(L "QT" "" "SOURCES;LINKS" ${ARGN})
    add_library(${name} STATIC ${L_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${L_LINKS})
    if(L_QT)
        target_link_libraries(${name} PUBLIC Qt6::Widgets)
        target_compile_definitions(${name} PUBLIC QT_NO_KEYWORDS)
    endif()
    tessarin_warnings(${name})
endfunction()
