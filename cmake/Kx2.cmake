# Helpers that declare a package library, a program or a test program in one call.
#
#   kx2_add_library(NAME [STATIC] [SOURCE_DIRS dir...] [DEPS target...] [PCH header...])
#   kx2_add_program(NAME [SOURCE_DIRS dir...] [DEPS target...])
#   kx2_add_tests(NAME [SOURCE_DIRS dir...] [DEPS target...])
#
# Sources are the .cpp/.h files of the listed folders (default: the calling folder,
# without its tests/ folder), so a new unit joins its package by being added there.

set(KX2_WARNINGS -Wall -Wextra)

set(KX2_PCH_CORE <QString> <QByteArray> <QList> <QHash> <QMap> <QObject> <QVariant>
    <functional> <memory> <vector> <string>)

function(_kx2_collect_sources out)
    set(dirs ${ARGN})
    if(NOT dirs)
        set(dirs .)
    endif()
    set(files)
    foreach(dir IN LISTS dirs)
        if(dir STREQUAL ".")
            set(base ${CMAKE_CURRENT_SOURCE_DIR})
        else()
            set(base ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
        endif()
        file(GLOB found CONFIGURE_DEPENDS ${base}/*.cpp ${base}/*.h ${base}/*.qrc)
        list(APPEND files ${found})
    endforeach()
    set(${out} ${files} PARENT_SCOPE)
endfunction()

# A folder whose first unit has not landed yet declares nothing.
macro(_kx2_return_if_no_units sources name)
    list(FILTER ${sources} INCLUDE REGEX "\\.cpp$")
    if(NOT ${sources})
        message(STATUS "${name}: no units yet")
        return()
    endif()
endmacro()

function(_kx2_setup_target name)
    cmake_parse_arguments(ARG "" "" "DEPS;PCH" ${ARGN})
    target_compile_options(${name} PRIVATE ${KX2_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    if(ARG_PCH)
        target_precompile_headers(${name} PRIVATE ${ARG_PCH})
    else()
        target_precompile_headers(${name} PRIVATE ${KX2_PCH_CORE})
    endif()
endfunction()

function(kx2_add_library name)
    cmake_parse_arguments(ARG "STATIC" "" "SOURCE_DIRS;DEPS;PCH" ${ARGN})
    _kx2_collect_sources(sources ${ARG_SOURCE_DIRS})
    set(units ${sources})
    _kx2_return_if_no_units(units ${name})
    if(ARG_STATIC)
        add_library(${name} STATIC ${sources})
    else()
        add_library(${name} SHARED ${sources})
    endif()
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    foreach(dir IN LISTS ARG_SOURCE_DIRS)
        target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
    endforeach()
    _kx2_setup_target(${name} DEPS ${ARG_DEPS} PCH ${ARG_PCH})
endfunction()

function(kx2_add_program name)
    cmake_parse_arguments(ARG "" "" "SOURCE_DIRS;DEPS;PCH" ${ARGN})
    _kx2_collect_sources(sources ${ARG_SOURCE_DIRS})
    set(units ${sources})
    _kx2_return_if_no_units(units ${name})
    add_executable(${name} ${sources})
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    _kx2_setup_target(${name} DEPS ${ARG_DEPS} PCH ${ARG_PCH})
endfunction()

# A gtest program from the folder tests/ (or SOURCE_DIRS), registered with CTest.
# The test support library brings main(), which starts a QApplication offscreen.
function(kx2_add_tests name)
    cmake_parse_arguments(ARG "" "" "SOURCE_DIRS;DEPS;PCH" ${ARGN})
    if(NOT ARG_SOURCE_DIRS)
        set(ARG_SOURCE_DIRS tests)
    endif()
    _kx2_collect_sources(sources ${ARG_SOURCE_DIRS})
    set(units ${sources})
    _kx2_return_if_no_units(units ${name})
    add_executable(${name} ${sources})
    foreach(dir IN LISTS ARG_SOURCE_DIRS)
        target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
    endforeach()
    _kx2_setup_target(${name} DEPS ${ARG_DEPS} testsupport_main PCH ${ARG_PCH})
    target_compile_definitions(${name} PRIVATE
        KX2_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/${ARG_SOURCE_DIRS}")
    add_test(NAME ${name} COMMAND ${name})
    # Tests keep to the build folder and to 127.0.0.1: their own registry and system
    # folder, and a configuration-download host that answers nowhere else.
    set(test_home ${CMAKE_BINARY_DIR}/testhome/${name})
    file(MAKE_DIRECTORY ${test_home}/registry ${test_home}/system)
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KX2_TESTING=1;KX2_REGISTRY_DIR=${test_home}/registry;KX2_SYSTEM_DIR=${test_home}/system;KX2_INI_HOST=127.0.0.1:9")
endfunction()

# A benchmark program from the .cpp files of the calling folder.
function(kx2_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    _kx2_collect_sources(sources)
    add_executable(${name} ${sources})
    target_compile_options(${name} PRIVATE ${KX2_WARNINGS})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()
