# Shared build settings and helpers for the project's targets.

set(REVELA_WARNINGS -Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers)
# gcc 12's optimiser reports false positives inside std::variant, std::string and memcpy once
# inlined (maybe-uninitialized, restrict); they are not findings in our code.
list(APPEND REVELA_WARNINGS
     $<$<AND:$<CXX_COMPILER_ID:GNU>,$<NOT:$<CONFIG:Debug>>>:-Wno-maybe-uninitialized>
     $<$<AND:$<CXX_COMPILER_ID:GNU>,$<NOT:$<CONFIG:Debug>>>:-Wno-restrict>)

if(REVELA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

set(REVELA_SOURCE_ROOT ${CMAKE_SOURCE_DIR}/src)
set(REVELA_RESOURCE_DIR ${CMAKE_SOURCE_DIR}/resources)

# revela_library(NAME [DIRS ...] [DEPS ...]): a static library of every .cpp file directly in the
# current folder and in each of DIRS (folders below it).
function(revela_library name)
    cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
    set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    foreach(dir IN LISTS ARG_DIRS)
        list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    endforeach()
    file(GLOB sources CONFIGURE_DEPENDS ${patterns})
    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${REVELA_SOURCE_ROOT})
        target_compile_options(${name} PRIVATE ${REVELA_WARNINGS})
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${REVELA_SOURCE_ROOT})
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()
endfunction()

if(REVELA_FUZZ)
    # Coverage for libFuzzer in every library; the fuzz targets add the fuzzer's main. The first
    # undefined behaviour stops the run, so that libFuzzer reports it as a crash.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# revela_desktop_exec_quote(PATH VAR): the path as one argument of a desktop file's Exec key: in
# double quotes with '"', '`', '$' and '\' escaped, then with every '\' doubled for the key
# file's own string escapes.
function(revela_desktop_exec_quote path var)
    string(REPLACE "\\" "\\\\" quoted "${path}")
    string(REPLACE "\"" "\\\"" quoted "${quoted}")
    string(REPLACE "`" "\\`" quoted "${quoted}")
    string(REPLACE "$" "\\$" quoted "${quoted}")
    string(REPLACE "\\" "\\\\" quoted "${quoted}")
    set(${var} "\"${quoted}\"" PARENT_SCOPE)
endfunction()
