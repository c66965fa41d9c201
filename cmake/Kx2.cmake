# Helpers that declare a package library, a program or a test program in one call.
#
#   kx2_add_library(NAME [STATIC] [NO_UNITY] [OWN_HEADERS] [SOURCE_DIRS dir...] [DEPS target...]
#                   [PRIVATE_DEPS target...] [PCH header...])
#   kx2_add_program(NAME [NO_UNITY] [SOURCE_DIRS dir...] [DEPS target...] [PRIVATE_DEPS target...]
#                   [PCH header...])
#   kx2_add_tests(NAME [NO_UNITY] [SOURCE_DIRS dir...] [DEPS target...] [PRIVATE_DEPS target...]
#                 [PCH header...])
#
# DEPS are what the target's headers expose (linked PUBLIC: whoever links the target gets
# them too), PRIVATE_DEPS what only its units use. A target names every library whose
# headers it includes: an include of a library it did not name does not compile, since the
# library's folders reach only the targets that link it.
#
# Sources are the .cpp/.h files of the listed folders (default: the calling folder,
# without its tests/ folder), so a new unit joins its package by being added there.
# A library's folders are on the include path of everything that links it, unless
# OWN_HEADERS keeps them to the library itself (a view area, whose headers only the main
# window may see besides the area: the interface library that gathers the areas names them).
#
# What keeps the build short on two cores comes with these helpers, so a new package or
# test program gets it by being declared with them:
# - Precompiled headers shared by every target: libraries and programs reuse one built from
#   the KX2_PCH_<module> lists of the Qt modules they see, test programs the same with gtest
#   and gmock. Each set is compiled once per build, not once per target, and holds only the
#   headers of modules the target links, so a unit that includes a module its target does
#   not declare does not compile. PCH header... gives a target a set of its own instead, and
#   PCH NONE none at all.
# - Unity builds: the units of every library, program and test program compile in batches
#   of KX2_UNITY_BATCH_SIZE. A unit that does not fit a batch (a file-local name that another
#   unit of the batch also uses, a macro it leaves defined) is kept out with
#     set_source_files_properties(tests/Foo.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
#   in the package's CMakeLists.txt, a whole target with NO_UNITY, every target with
#   -DKX2_UNITY_BUILD=OFF. Most of a unit's compile is the inline and template code of the
#   headers it includes, which a batch compiles once for all its units; an edit of one unit
#   recompiles its batch, a few seconds more than the unit alone.
# - The fastest linker installed (mold, then lld, else the compiler's default).
# - Moc only for targets that have something to moc (kx2_moc_only_where_needed, called once
#   at the end of the top folder's CMakeLists.txt).
# - Line tables as the default build's debug information (KX2_DEBUG_INFO), and test
#   programs' own units unoptimised (KX2_TEST_OPTIMIZATION) in batches of
#   KX2_TEST_UNITY_BATCH_SIZE: code generation is most of a compile.

set(KX2_WARNINGS -Wall -Wextra)

# Debug information of the default build: line tables only. Backtraces, profilers and
# sanitizers still name every function, file and line; the full information (-g) made
# every compile a fifth slower and the objects four times larger. Configure with
# -DCMAKE_BUILD_TYPE=Debug, or -DKX2_DEBUG_INFO=-g, to step through locals.
set(KX2_DEBUG_INFO -g1 CACHE STRING "Debug information flag of RelWithDebInfo builds")
add_compile_options($<$<CONFIG:RelWithDebInfo>:${KX2_DEBUG_INFO}>)

# Test programs compile their own units unoptimised: a test unit is fixtures and gtest
# expansions that run once, while the code under test comes optimised from its library.
# This halves the compile of a test unit, the largest part of a cold build.
set(KX2_TEST_OPTIMIZATION -O0 CACHE STRING "Optimisation flag of test programs' own units")

option(KX2_UNITY_BUILD "Compile the units of a target in batches" ON)
set(KX2_UNITY_BATCH_SIZE 8 CACHE STRING "Units in one batch of a unity build")
# Test units are edited one at a time and compile unoptimised, so their batches can be
# larger: each batch loads the large shared header of gtest and gmock and instantiates
# their templates once.
set(KX2_TEST_UNITY_BATCH_SIZE 16 CACHE STRING "Units in one batch of a test program")
# A library's batch also ends before its source passes a size, so that an edit of one unit
# recompiles a few thousand lines, not eight of the largest views: the time of a one-unit
# rebuild is the time of its batch. A unit larger than the limit is a batch of its own.
set(KX2_UNITY_BATCH_BYTES 120000 CACHE STRING "Most bytes of source in one batch of a library")

# Headers nearly every unit includes, or large ones a good part of the units use, by the Qt
# module that holds them: a target's shared set holds those of the modules it links only.
set(KX2_PCH_STD <algorithm> <functional> <map> <memory> <optional> <string> <vector>)
set(KX2_PCH_Core
    <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList>
    <QMap> <QObject> <QPointer> <QSet> <QString> <QStringList> <QTimer> <QVariant>)
set(KX2_PCH_Gui <QFont> <QFontMetrics> <QKeyEvent> <QMouseEvent> <QPainter> <QPixmap> <QScreen>)
set(KX2_PCH_Widgets
    <QApplication> <QCheckBox> <QComboBox> <QDialog> <QHBoxLayout> <QLabel> <QLineEdit>
    <QPushButton> <QVBoxLayout> <QWidget>)
set(KX2_PCH_Network
    <QHostAddress> <QTcpServer> <QTcpSocket> <QNetworkAccessManager> <QNetworkReply>)
set(KX2_PCH_Sql <QSqlDatabase> <QSqlQuery>)
set(KX2_PCH_MODULES Core Gui Widgets Network Sql)
set(KX2_PCH_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h>)

# Moc of a target runs without waiting for the targets it links; nothing here generates
# headers that moc reads.
set(CMAKE_AUTOGEN_ORIGIN_DEPENDS OFF)

# The shared precompiled headers, each built by an object library of one empty unit with
# the compile flags that every package target has.
function(_kx2_add_pch_owner name)
    set(unit ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
    if(NOT EXISTS ${unit})
        file(WRITE ${unit} "// The unit that builds the shared precompiled headers.\n")
    endif()
    add_library(${name} OBJECT ${unit})
    target_link_libraries(${name} PRIVATE ${ARGN})
    target_compile_options(${name} PRIVATE ${KX2_WARNINGS})
    # The header is built by the compiler itself in each build folder: one the cache kept from
    # another checkout of the tree names that checkout's paths, and the compiles that take it
    # grow to gigabytes.
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF CXX_COMPILER_LAUNCHER "")
endfunction()

# The Qt modules of KX2_PCH_MODULES whose headers a target sees: those it links and those
# that the targets it links expose (their INTERFACE_LINK_LIBRARIES, not what they link
# privately, which reaches the target's link line only).
function(_kx2_visible_qt_modules target out)
    get_target_property(pending ${target} LINK_LIBRARIES)
    if(NOT pending)
        set(pending)
    endif()
    set(seen)
    set(modules)
    while(pending)
        list(POP_FRONT pending item)
        if(item MATCHES "^\\$<" OR item IN_LIST seen OR NOT TARGET ${item})
            continue()
        endif()
        list(APPEND seen ${item})
        get_target_property(aliased ${item} ALIASED_TARGET)
        if(aliased)
            list(APPEND pending ${aliased})
            continue()
        endif()
        foreach(module IN LISTS KX2_PCH_MODULES)
            if(item STREQUAL "Qt6::${module}")
                list(APPEND modules ${module})
            endif()
        endforeach()
        get_target_property(exposed ${item} INTERFACE_LINK_LIBRARIES)
        if(exposed)
            list(APPEND pending ${exposed})
        endif()
    endwhile()
    set(${out} ${modules} PARENT_SCOPE)
endfunction()

# Every target the folders below the top one declare, in the order of the folders.
function(_kx2_all_targets out)
    set(dirs ${CMAKE_SOURCE_DIR})
    set(targets)
    while(dirs)
        list(POP_FRONT dirs dir)
        get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
        get_property(dir_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
        list(APPEND dirs ${subdirs})
        list(APPEND targets ${dir_targets})
    endwhile()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Gives each target that takes the shared precompiled headers (KX2_SHARED_PCH: library or
# tests) the set built for the Qt modules it sees, with the headers of those modules only.
# A unit that uses a module its target does not link then fails to compile, as it would
# without the precompiled headers; and each set is built with the same Qt definitions
# (QT_NETWORK_LIB, ...) as the targets that take it, which -Winvalid-pch requires. Called
# once, after every folder has declared its targets.
function(kx2_share_precompiled_headers)
    _kx2_all_targets(targets)
    foreach(target IN LISTS targets)
        get_target_property(kind ${target} KX2_SHARED_PCH)
        if(NOT kind)
            continue()
        endif()
        _kx2_visible_qt_modules(${target} modules)
        set(owner kx2_pch_${kind})
        set(headers ${KX2_PCH_STD})
        set(libraries)
        foreach(module IN LISTS KX2_PCH_MODULES)
            if(module IN_LIST modules)
                string(TOLOWER ${module} lower)
                string(APPEND owner _${lower})
                list(APPEND headers ${KX2_PCH_${module}})
                list(APPEND libraries Qt6::${module})
            endif()
        endforeach()
        if(NOT TARGET ${owner})
            if(kind STREQUAL "tests")
                _kx2_add_pch_owner(${owner} ${libraries} GTest::gtest GTest::gmock)
                target_compile_options(${owner} PRIVATE ${KX2_TEST_OPTIMIZATION})
                list(APPEND headers ${KX2_PCH_TEST_HEADERS})
            else()
                _kx2_add_pch_owner(${owner} ${libraries})
            endif()
            target_precompile_headers(${owner} PRIVATE ${headers})
        endif()
        target_precompile_headers(${target} REUSE_FROM ${owner})
    endforeach()
endfunction()

# The linker: mold or lld link the test programs several times faster than ld.bfd.
include(CheckLinkerFlag)
foreach(linker IN ITEMS mold lld)
    check_linker_flag(CXX -fuse-ld=${linker} KX2_LINKER_${linker})
    if(KX2_LINKER_${linker})
        add_link_options(-fuse-ld=${linker})
        break()
    endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/Kx2LinkFeatures.cmake)

# A program or library is not linked again because a shared library it links was: the
# loader binds it to the new one at its start. An edit of one view unit relinks its area's
# library, not the test and benchmark programs above it. A change of what a library offers
# comes with a change of its headers, which recompiles (and so relinks) its users.
set(CMAKE_LINK_DEPENDS_NO_SHARED ON)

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

# Cuts the units of a target into unity batches of at most `count` units and `bytes` bytes
# of source, in the order the target lists them.
function(_kx2_unity_groups name count bytes)
    get_target_property(sources ${name} SOURCES)
    set(batch 0)
    set(units 0)
    set(size 0)
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.cpp$")
            continue()
        endif()
        set(path ${source})
        if(NOT IS_ABSOLUTE ${path})
            set(path ${CMAKE_CURRENT_SOURCE_DIR}/${path})
        endif()
        file(SIZE ${path} unit_size)
        math(EXPR grown "${size} + ${unit_size}")
        if(units GREATER 0 AND (units GREATER_EQUAL count OR grown GREATER bytes))
            math(EXPR batch "${batch} + 1")
            set(units 0)
            set(size 0)
        endif()
        set_property(SOURCE ${source} PROPERTY UNITY_GROUP ${name}_${batch})
        math(EXPR units "${units} + 1")
        math(EXPR size "${size} + ${unit_size}")
    endforeach()
endfunction()

# PCH_FROM names the shared precompiled headers a target reuses when it has no PCH of its
# own; UNITY turns on its unity build.
function(_kx2_setup_target name)
    cmake_parse_arguments(ARG "UNITY" "PCH_FROM;BATCH;BATCH_BYTES" "DEPS;PRIVATE_DEPS;PCH" ${ARGN})
    target_compile_options(${name} PRIVATE ${KX2_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_DEPS})
    if(ARG_PCH STREQUAL "NONE")
    elseif(ARG_PCH)
        target_precompile_headers(${name} PRIVATE ${ARG_PCH})
    else()
        if(NOT ARG_PCH_FROM)
            set(ARG_PCH_FROM library)
        endif()
        # The set is picked once every target is declared (kx2_share_precompiled_headers).
        set_target_properties(${name} PROPERTIES KX2_SHARED_PCH ${ARG_PCH_FROM})
    endif()
    if(NOT ARG_BATCH)
        set(ARG_BATCH ${KX2_UNITY_BATCH_SIZE})
    endif()
    if(ARG_UNITY AND KX2_UNITY_BUILD AND ARG_BATCH_BYTES)
        set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
        _kx2_unity_groups(${name} ${ARG_BATCH} ${ARG_BATCH_BYTES})
    elseif(ARG_UNITY AND KX2_UNITY_BUILD)
        set_target_properties(${name} PROPERTIES
            UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ARG_BATCH})
        # The units of a batch are included files to g++, which then takes every type of an
        # anonymous namespace that a class of the unit uses for one of a header.
        target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
endfunction()

function(kx2_add_library name)
    cmake_parse_arguments(ARG "STATIC;NO_UNITY;OWN_HEADERS" "" "SOURCE_DIRS;DEPS;PRIVATE_DEPS;PCH" ${ARGN})
    _kx2_collect_sources(sources ${ARG_SOURCE_DIRS})
    set(units ${sources})
    _kx2_return_if_no_units(units ${name})
    if(ARG_STATIC)
        add_library(${name} STATIC ${sources})
    else()
        add_library(${name} SHARED ${sources})
    endif()
    set(scope PUBLIC)
    if(ARG_OWN_HEADERS)
        set(scope PRIVATE)
    else()
        target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    foreach(dir IN LISTS ARG_SOURCE_DIRS)
        target_include_directories(${name} ${scope} ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
    endforeach()
    set(unity UNITY)
    if(ARG_NO_UNITY)
        set(unity)
    endif()
    _kx2_setup_target(${name} ${unity} DEPS ${ARG_DEPS} PRIVATE_DEPS ${ARG_PRIVATE_DEPS}
        PCH ${ARG_PCH} BATCH_BYTES ${KX2_UNITY_BATCH_BYTES})
endfunction()

function(kx2_add_program name)
    cmake_parse_arguments(ARG "NO_UNITY" "" "SOURCE_DIRS;DEPS;PRIVATE_DEPS;PCH" ${ARGN})
    _kx2_collect_sources(sources ${ARG_SOURCE_DIRS})
    set(units ${sources})
    _kx2_return_if_no_units(units ${name})
    add_executable(${name} ${sources})
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    set(unity UNITY)
    if(ARG_NO_UNITY)
        set(unity)
    endif()
    _kx2_setup_target(${name} ${unity} DEPS ${ARG_DEPS} PRIVATE_DEPS ${ARG_PRIVATE_DEPS}
        PCH ${ARG_PCH})
endfunction()

# A gtest program from the folder tests/ (or SOURCE_DIRS), registered with CTest.
# The test support library brings main(), which starts a QApplication offscreen.
function(kx2_add_tests name)
    cmake_parse_arguments(ARG "NO_UNITY" "" "SOURCE_DIRS;DEPS;PRIVATE_DEPS;PCH" ${ARGN})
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
    set(unity UNITY)
    if(ARG_NO_UNITY)
        set(unity)
    endif()
    _kx2_setup_target(${name} ${unity} DEPS ${ARG_DEPS} testsupport_main
        PRIVATE_DEPS ${ARG_PRIVATE_DEPS} PCH ${ARG_PCH}
        PCH_FROM tests BATCH ${KX2_TEST_UNITY_BATCH_SIZE})
    target_compile_options(${name} PRIVATE ${KX2_TEST_OPTIMIZATION})
    target_compile_definitions(${name} PRIVATE
        KX2_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/${ARG_SOURCE_DIRS}"
        KX2_REPO_DIR="${PROJECT_SOURCE_DIR}")
    add_test(NAME ${name} COMMAND ${name})
    # Tests keep to the build folder and to 127.0.0.1: their own registry and system
    # folder, and a configuration-download host that answers nowhere else.
    set(test_home ${CMAKE_BINARY_DIR}/testhome/${name})
    file(MAKE_DIRECTORY ${test_home}/registry ${test_home}/system ${test_home}/documents)
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KX2_TESTING=1;KX2_REGISTRY_DIR=${test_home}/registry;KX2_SYSTEM_DIR=${test_home}/system;KX2_DOCUMENTS_DIR=${test_home}/documents;KX2_INI_HOST=127.0.0.1:9")
endfunction()

# A benchmark program from the .cpp files of the calling folder, with the shared header of
# the libraries: a benchmark links at least runtime.
function(kx2_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    _kx2_collect_sources(sources)
    add_executable(${name} ${sources})
    target_compile_options(${name} PRIVATE ${KX2_WARNINGS})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
    set_target_properties(${name} PROPERTIES KX2_SHARED_PCH library)
endfunction()

# Moc only where there is something to moc. A target whose sources (and the headers beside
# its units, which moc reads too) hold no Q_OBJECT, Q_GADGET or Q_NAMESPACE gets neither the
# moc step nor its mocs_compilation unit, which is empty then but still loads the whole
# precompiled header: a second or two of each build for each such program and benchmark.
# Called once, after every folder has declared its targets.
function(kx2_moc_only_where_needed)
    _kx2_all_targets(targets)
    foreach(target IN LISTS targets)
        get_target_property(automoc ${target} AUTOMOC)
        get_target_property(type ${target} TYPE)
        if(NOT automoc OR type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
            continue()
        endif()
        get_target_property(sources ${target} SOURCES)
        get_target_property(source_dir ${target} SOURCE_DIR)
        set(needs_moc OFF)
        set(needs_uic OFF)
        foreach(source IN LISTS sources)
            if(source MATCHES "\\$<")
                continue()
            endif()
            if(NOT IS_ABSOLUTE ${source})
                set(source ${source_dir}/${source})
            endif()
            if(source MATCHES "\\.ui$")
                set(needs_uic ON)
            endif()
            set(scanned ${source})
            if(source MATCHES "\\.(cpp|cxx|cc)$")
                string(REGEX REPLACE "\\.[a-z]+$" "" stem ${source})
                list(APPEND scanned ${stem}.h ${stem}_p.h ${stem}.hpp)
            endif()
            foreach(file IN LISTS scanned)
                if(EXISTS ${file} AND NOT IS_DIRECTORY ${file} AND file MATCHES "\\.(h|hpp|cpp|cxx|cc)$")
                    file(STRINGS ${file} hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
                    if(hits)
                        set(needs_moc ON)
                        break()
                    endif()
                endif()
            endforeach()
            if(needs_moc)
                break()
            endif()
        endforeach()
        if(NOT needs_moc)
            set_target_properties(${target} PROPERTIES AUTOMOC OFF)
        endif()
        if(NOT needs_uic)
            set_target_properties(${target} PROPERTIES AUTOUIC OFF)
        endif()
    endforeach()
endfunction()

# Language modules: one table of translated texts becomes the three files the program and the
# packages load when the language switches, written beside the binary named by STEM
# (STEM.ENG, STEM.ZHH, STEM.CHS). A line of the table is "[Class]", or
# "name=English|Traditional|Simplified"; '#' begins a comment. Editing the table reconfigures.
function(kx2_language_modules table stem)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
    file(STRINGS ${table} lines ENCODING UTF-8)
    set(eng "; generated from ${table}\n")
    set(zhh "${eng}")
    set(chs "${eng}")
    foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        if(line STREQUAL "" OR line MATCHES "^#")
            continue()
        endif()
        if(line MATCHES "^\\[")
            string(APPEND eng "${line}\n")
            string(APPEND zhh "${line}\n")
            string(APPEND chs "${line}\n")
            continue()
        endif()
        if(NOT line MATCHES "^([^=]+)=([^|]*)\\|([^|]*)\\|([^|]*)$")
            message(FATAL_ERROR "${table}: not name=English|Traditional|Simplified: ${line}")
        endif()
        string(APPEND eng "${CMAKE_MATCH_1}=${CMAKE_MATCH_2}\n")
        string(APPEND zhh "${CMAKE_MATCH_1}=${CMAKE_MATCH_3}\n")
        string(APPEND chs "${CMAKE_MATCH_1}=${CMAKE_MATCH_4}\n")
    endforeach()
    file(WRITE ${stem}.ENG "${eng}")
    file(WRITE ${stem}.ZHH "${zhh}")
    file(WRITE ${stem}.CHS "${chs}")
endfunction()
