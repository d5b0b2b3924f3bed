# Warnings for our own targets: on and treated as errors.
function(tessarin_warnings target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 /WX /utf-8)
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
                                                 -Wno-missing-field-initializers)
    endif()
endfunction()
