# Helpers shared by every subsystem folder.
#
# Each subsystem is one library named kv_<folder>; its sources are the .cpp files
# of its folder (and subfolders), its public include root is src/, so code says
# #include "base/ptrvector.h". Dependencies are declared with DEPS so that an
# include of a subsystem that is not a dependency fails to link.

# Libraries that touch layer pixels are marked PIXEL: they are built for the colour
# editions' 4-byte pixels (KV_PIXEL_BYTES=4) and, when KV_GREY is on, a second
# time as <name>_grey for the grey edition's 2-byte pixels, linking the _grey
# forms of their PIXEL dependencies. Everything else is built once and shared.
# Within a PIXEL library only the sources that reach raster/pixel_format.h
# through their includes differ between the two forms; the others (most of the
# windows, panels and commands) compile to the same object either way, so they
# are compiled once, into <name>_common, and both forms take those objects.

# Precompiled headers. Parsing the standard library (and GoogleTest in a test)
# is most of the compile time of a typical source here, so each tree parses
# them once: the libraries reuse the header built for kv_pch_lib, the tests
# the one built for kv_pch_test, and the tests that reach Qt's headers the one
# of kv_pch_test_qt, which has those as well. GCC takes a precompiled header
# only where the flags that shape code (-fPIC, -g, -m...) and the macros
# defined when it was built match; the owners carry nothing but the tree's
# common flags (and Qt's, for the last), and a mismatch falls back to the
# plain headers with a -Winvalid-pch warning.
# clang refuses headers built under other macro definitions outright, so the
# fuzzing tree builds without them; -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON does
# too (it shows a source that forgot an include).
set(KV_PCH_STD <algorithm> <array> <cmath> <cstdint> <cstring> <functional> <map> <memory> <mutex>
               <string> <unordered_map> <vector>)
# What the window tests' helpers (tests/platform/gui) include of Qt, for the
# header of the tests that reach them.
set(KV_PCH_TEST_QT <QApplication> <QCoreApplication> <QImage> <QKeyEvent> <QMouseEvent> <QPointer> <QRegion>
                   <QVariant> <QWheelEvent> <QWidget>)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT CMAKE_DISABLE_PRECOMPILE_HEADERS)
  set(KV_PCH ON)
else()
  set(KV_PCH OFF)
endif()

# An owner target: an empty source whose only use is building the header.
function(kv_pch_owner name)
  set(stub ${CMAKE_BINARY_DIR}/kv_pch_stub.cpp)
  file(CONFIGURE OUTPUT ${stub} CONTENT "// Built only for the precompiled header beside it.\n")
  add_library(${name} OBJECT EXCLUDE_FROM_ALL ${stub})
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  target_precompile_headers(${name} PRIVATE ${ARGN})
endfunction()

if(KV_PCH)
  kv_pch_owner(kv_pch_lib ${KV_PCH_STD})
endif()

# Gives a library or test target the shared header of <owner>. C sources keep
# to their own includes.
function(kv_use_pch target owner)
  if(NOT KV_PCH)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  foreach(f ${sources})
    if(f MATCHES "\\.c$")
      set_source_files_properties(${f} PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  target_precompile_headers(${target} REUSE_FROM ${owner})
endfunction()

# The _grey form of each listed target that has one.
function(kv_grey_targets out)
  set(result "")
  foreach(t ${ARGN})
    if(TARGET ${t}_grey)
      list(APPEND result ${t}_grey)
    else()
      list(APPEND result ${t})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# The quoted-include graph of src/ and tests/, read once per configure. A file
# is marked PIXEL when it reaches raster/pixel_format.h (or names
# KV_PIXEL_BYTES), QT when it reaches a Qt header. A conditional include
# counts as an include, so a doubt marks the file. A PIXEL miss (an include the
# scan could not follow) cannot slip through: the shared objects compile
# without KV_PIXEL_BYTES, without which pixel_format.h does not compile. A QT
# miss only costs the source the precompiled Qt headers.
function(kv_scan_includes)
  get_property(scanned GLOBAL PROPERTY KV_INCLUDES_SCANNED)
  if(scanned)
    return()
  endif()
  set(src ${PROJECT_SOURCE_DIR}/src)
  set(tests ${PROJECT_SOURCE_DIR}/tests)
  file(GLOB_RECURSE files ${src}/*.h ${src}/*.cpp ${src}/*.inc ${tests}/*.h ${tests}/*.cpp)
  list(FILTER files EXCLUDE REGEX "/node_modules/")
  set(pixel ${src}/raster/pixel_format.h)
  set(qt "")
  foreach(f ${files})
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include|KV_PIXEL_BYTES")
    get_filename_component(dir ${f} DIRECTORY)
    foreach(line ${lines})
      if(line MATCHES "KV_PIXEL_BYTES")
        list(APPEND pixel ${f})
      elseif(line MATCHES "include[ \t]*<Q[A-Za-z]*>")
        list(APPEND qt ${f})
      elseif(line MATCHES "include[ \t]*\"([^\"]+)\"")
        foreach(root ${dir} ${src} ${tests})
          if(EXISTS ${root}/${CMAKE_MATCH_1})
            get_filename_component(inc ${root}/${CMAKE_MATCH_1} ABSOLUTE)
            set_property(GLOBAL APPEND PROPERTY KV_INCLUDED_BY:${inc} ${f})
            break()
          endif()
        endforeach()
      endif()
    endforeach()
  endforeach()
  kv_mark_includers(PIXEL ${pixel})
  kv_mark_includers(QT ${qt})
  set_property(GLOBAL PROPERTY KV_INCLUDES_SCANNED ON)
endfunction()

# Marks the listed files and everything that includes one of them.
function(kv_mark_includers mark)
  set(work ${ARGN})
  while(work)
    list(POP_FRONT work f)
    get_property(seen GLOBAL PROPERTY KV_${mark}:${f})
    if(NOT seen)
      set_property(GLOBAL PROPERTY KV_${mark}:${f} ON)
      get_property(users GLOBAL PROPERTY KV_INCLUDED_BY:${f})
      list(APPEND work ${users})
    endif()
  endwhile()
endfunction()

# kv_sources_marked(<out> [NOT] <mark> source...)
# Sets <out> to those of the listed sources that carry <mark> (PIXEL or QT),
# or with NOT to those that do not.
function(kv_sources_marked out)
  cmake_parse_arguments(ARG "NOT" "" "" ${ARGN})
  list(POP_FRONT ARG_UNPARSED_ARGUMENTS mark)
  kv_scan_includes()
  set(result "")
  foreach(f ${ARG_UNPARSED_ARGUMENTS})
    get_filename_component(f ${f} ABSOLUTE)
    get_property(marked GLOBAL PROPERTY KV_${mark}:${f})
    if((marked AND NOT ARG_NOT) OR (NOT marked AND ARG_NOT))
      list(APPEND result ${f})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# kv_add_library(<name> [SHARED] [PIXEL] [DIRS subdir...] [EXCLUDE file...] [DEPS target...] [PRIVATE_DEPS target...]
#                [PCH header...])
# EXCLUDE names sources of the folder that belong to another target (a program's main).
# PCH gives the library a precompiled header of its own: the shared standard
# headers and the listed ones (the GUI layer's Qt headers), where nearly every
# source includes them.
function(kv_add_library name)
  cmake_parse_arguments(ARG "SHARED;PIXEL" "" "DIRS;EXCLUDE;DEPS;PRIVATE_DEPS;PCH" ${ARGN})
  set(globs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(d ${ARG_DIRS})
    # Normalised, so that a folder beside this one (../x) names its sources as
    # the include scan does: the split into shared and per-edition sources
    # compares the two.
    get_filename_component(d ${CMAKE_CURRENT_SOURCE_DIR}/${d} ABSOLUTE)
    list(APPEND globs ${d}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  foreach(f ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
  set(common "")
  if(ARG_PIXEL AND KV_GREY)
    kv_sources_marked(common NOT PIXEL ${sources})
  endif()
  if(common)
    # Compiled once for both forms, with the colour form's usage requirements
    # but no pixel format at all: a source the scan took for pixel-free that
    # does reach pixel_format.h fails to compile there instead of slipping
    # through.
    list(REMOVE_ITEM sources ${common})
    add_library(${name}_common OBJECT ${common})
    target_include_directories(${name}_common PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name}_common PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    target_compile_options(${name}_common PRIVATE -UKV_PIXEL_BYTES)
    kv_use_pch(${name}_common kv_pch_lib)
    list(APPEND sources $<TARGET_OBJECTS:${name}_common>)
  endif()
  if(ARG_SHARED)
    add_library(${name} SHARED ${sources})
  else()
    add_library(${name} STATIC ${sources})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  if(ARG_PCH AND KV_PCH)
    target_precompile_headers(${name} PRIVATE ${KV_PCH_STD} ${ARG_PCH})
  else()
    kv_use_pch(${name} kv_pch_lib)
  endif()
  if(ARG_PIXEL)
    target_compile_definitions(${name} PUBLIC KV_PIXEL_BYTES=4)
    if(KV_GREY)
      add_library(${name}_grey STATIC ${sources})
      kv_grey_targets(deps ${ARG_DEPS})
      kv_grey_targets(private_deps ${ARG_PRIVATE_DEPS})
      target_include_directories(${name}_grey PUBLIC ${PROJECT_SOURCE_DIR}/src)
      target_link_libraries(${name}_grey PUBLIC ${deps} PRIVATE ${private_deps})
      target_compile_definitions(${name}_grey PUBLIC KV_PIXEL_BYTES=2)
      kv_use_pch(${name}_grey kv_pch_lib)
      if(KV_SANITIZE)
        set_target_properties(${name}_grey PROPERTIES EXCLUDE_FROM_ALL ON)
      endif()
    endif()
  endif()
endfunction()

# kv_add_test(<name> SOURCES file... LIBS target... [SANITIZE] [THREADS] [LONG] [GREY] [GREY_SANITIZE]
#             [LABELS label...])
# SANITIZE marks tests that the address-sanitised tree builds and runs too;
# that tree builds nothing else (and only the libraries those tests link), so a
# mark costs the test's libraries a second, slower compile. Marked are the tests
# of code where a memory or undefined-behaviour fault would pass unseen: readers
# and writers of files, codecs and anything else that parses outside input
# (settings text, sound and packed images, loaded libraries), tile storage and
# its forms, the blend, brush, fill, filter and blit kernels and the buffers
# they write, the picture tree and the undo records that own layers (the
# randomised history above all), the pool. Not marked: tests that drive
# windows, panels, menus and dialogs through the GUI layer, and tests that need
# the application's libraries (app, commands, panels, canvas, the control
# library, and the script and plug-in hosts above them), which would double the
# tree; a window-free part worth checking goes into a library of its own (as
# the free transform's source did). One whole-program test is marked
# (tests/entry: strokes on vector layers, whose replays free what the brush
# engine painted with), so that the tree builds the program once and runs it. THREADS marks those that the
# thread-sanitised tree builds and runs (they run work on the pool or on
# threads of their own). LONG gives the label "long" to tests
# that take more than a few seconds: `make test` leaves them out, `make
# test-long` runs them. GREY builds the same sources a second time as
# <name>_grey against the grey libraries (its tests are named grey/...);
# GREY_SANITIZE adds that form to the address-sanitised tree as well, which
# builds the grey libraries it links: only for code that the grey form alone
# reaches (the 2-byte tile rules, a reader that takes another edition's tiles).
function(kv_add_test name)
  cmake_parse_arguments(ARG "SANITIZE;THREADS;LONG;GREY;GREY_SANITIZE" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(ARG_LONG)
    list(APPEND ARG_LABELS long)
  endif()
  if(KV_SANITIZE MATCHES "thread")
    if(ARG_THREADS)
      kv_add_test_target(${name} "" "${ARG_SOURCES}" "${ARG_LIBS}" "${ARG_LABELS}")
    endif()
    return()
  endif()
  if(ARG_GREY_SANITIZE)
    set(ARG_GREY ON)
  endif()
  if(ARG_GREY AND KV_GREY AND (NOT KV_SANITIZE OR ARG_GREY_SANITIZE))
    kv_grey_targets(grey_libs ${ARG_LIBS})
    kv_add_test_target(${name}_grey "grey/" "${ARG_SOURCES}" "${grey_libs}" "${ARG_LABELS};grey")
  endif()
  if(KV_SANITIZE AND NOT ARG_SANITIZE)
    return()
  endif()
  kv_add_test_target(${name} "" "${ARG_SOURCES}" "${ARG_LIBS}" "${ARG_LABELS}")
endfunction()

# A test's own code is generated at -O1 in an optimised tree: about half of a
# test source's compile time at -O3 goes to optimising test bodies that run
# once, and at -O1 the same source compiles in about a quarter less time. The
# code under test keeps the libraries' -O3 (every kernel lives in a library,
# none in a header). The sanitised trees compile the libraries at -O1 and test
# code at -O0, which halves a test source's compile time there and keeps every
# check (-O0 drops no instrumented access). The precompiled header's owner
# gets the same option, so that the header stays usable.
function(kv_test_code_options target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-O1>)
  if(KV_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# Links <target> to the one object that knows the checkout's folders
# (tests/support/source_tree.h), configured once per build tree. Tests, demos and
# benchmarks that read files in the checkout ask it instead of taking the path as
# a macro, which would put the checkout's folder into each of their objects and
# keep a clone elsewhere from reusing the compiler cache.
function(kv_link_source_tree target)
  if(NOT TARGET kv_source_tree)
    set(generated ${CMAKE_BINARY_DIR}/kv_source_tree.cpp)
    configure_file(${PROJECT_SOURCE_DIR}/tests/support/source_tree.cpp.in ${generated} @ONLY)
    add_library(kv_source_tree STATIC ${generated})
    target_include_directories(kv_source_tree PUBLIC ${PROJECT_SOURCE_DIR}/tests)
  endif()
  target_link_libraries(${target} PRIVATE kv_source_tree)
endfunction()

function(kv_add_test_target name prefix sources libs labels)
  set(ARG_SOURCES ${sources})
  set(ARG_LIBS ${libs})
  set(ARG_LABELS ${labels})
  if(prefix STREQUAL "grey/")
    # The grey test builds run as the grey edition, as the grey kv7 does.
    list(APPEND ARG_SOURCES ${PROJECT_SOURCE_DIR}/tests/support/edition_grey_default.cpp)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  kv_test_code_options(${name})
  if(KV_PCH)
    # Tests that link the GUI layer get Qt's -fPIC; all tests compile so, to
    # share one precompiled header.
    if(NOT TARGET kv_pch_test)
      kv_pch_owner(kv_pch_test ${KV_PCH_STD} <gtest/gtest.h>)
      target_link_libraries(kv_pch_test PRIVATE GTest::gtest)
      kv_test_code_options(kv_pch_test)
      if(TARGET kv_platform_gui)
        # Linking the GUI layer gives the owner the Qt macros and include
        # folders the window tests compile with, which the header must match.
        kv_pch_owner(kv_pch_test_qt ${KV_PCH_STD} <gtest/gtest.h> ${KV_PCH_TEST_QT})
        target_link_libraries(kv_pch_test_qt PRIVATE GTest::gtest kv_platform_gui)
        kv_test_code_options(kv_pch_test_qt)
      endif()
    endif()
    target_compile_options(${name} PRIVATE -fPIC)
    # A test whose sources reach Qt's headers (the window tests, through the
    # class library's test helpers) takes the header that has them too:
    # parsing them was about a third of such a source's compile time.
    kv_sources_marked(qt_sources QT ${ARG_SOURCES})
    if(qt_sources AND TARGET kv_pch_test_qt)
      kv_use_pch(${name} kv_pch_test_qt)
    else()
      kv_use_pch(${name} kv_pch_test)
    endif()
    # A source that includes nothing (the sanitizers' default options) would
    # spend seconds loading the header for a line of its own.
    foreach(f ${ARG_SOURCES})
      get_filename_component(f ${f} ABSOLUTE)
      file(STRINGS ${f} includes REGEX "^[ \t]*#[ \t]*include" LIMIT_COUNT 1)
      if(NOT includes)
        set_source_files_properties(${f} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  kv_link_source_tree(${name})
  set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name}
    TEST_PREFIX "${prefix}"
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    PROPERTIES ${props})
endfunction()

# kv_add_bench(<name> SOURCES file... LIBS target...)
function(kv_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# Adds the listed subfolders that exist; a subsystem folder appears with its first file.
function(kv_add_subdirs)
  foreach(d ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/CMakeLists.txt)
      add_subdirectory(${d})
    endif()
  endforeach()
endfunction()
