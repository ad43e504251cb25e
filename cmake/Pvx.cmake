# Build options every target of ours shares.
add_library(pvx_options INTERFACE)
target_compile_options(pvx_options INTERFACE -Wall -Wextra -Wno-unused-parameter -fno-fast-math)
target_compile_definitions(pvx_options INTERFACE QT_NO_KEYWORDS)
if(PVX_WARNINGS_AS_ERRORS)
  target_compile_options(pvx_options INTERFACE -Werror)
endif()
if(PVX_SANITIZE)
  target_compile_options(pvx_options INTERFACE -fsanitize=address,undefined
                         -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(pvx_options INTERFACE -fsanitize=address,undefined)
endif()
# Debug information is most of a build's size on disk; compressed in the objects as
# well as in the linked programs and libraries.
target_compile_options(pvx_options INTERFACE -gz=zlib)
target_link_options(pvx_options INTERFACE -Wl,--compress-debug-sections=zlib)

set_property(GLOBAL PROPERTY PVX_LIBRARIES "")
set_property(GLOBAL PROPERTY PVX_CORE_LIBRARIES "")
set_property(GLOBAL PROPERTY PVX_PROGRAMS "")

# pvx_library(<name> <half>/<name> [SUBFOLDERS <folders below it...>] LINKS <targets...>)
# One library per folder: every .cpp/.h directly in the folder (and in the subfolders
# named, which belong to the same library) is part of it, so a new file needs no edit
# here. <half> is core or desktop; files include headers relative to the halves they
# see: a core library src/core, a desktop library src/desktop and, through what it
# links, src/core. tools/check_layers.py reads these calls to check the layering.
#
# With PROGRAM the folder's sources make an executable of that name instead (a
# program is no library: nothing links it; tests/<half>/<name>/CMakeLists.txt, when
# present, runs the built program as a whole).
function(pvx_library name folder)
  cmake_parse_arguments(ARG "PROGRAM" "" "SUBFOLDERS;LINKS" ${ARGN})
  string(REGEX MATCH "^[^/]+" half "${folder}")
  set(globs "${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp" "${PROJECT_SOURCE_DIR}/src/${folder}/*.h")
  set(folders ${folder})
  foreach(sub IN LISTS ARG_SUBFOLDERS)
    list(APPEND globs "${PROJECT_SOURCE_DIR}/src/${folder}/${sub}/*.cpp" "${PROJECT_SOURCE_DIR}/src/${folder}/${sub}/*.h")
    list(APPEND folders "${folder}/${sub}")
  endforeach()
  file(GLOB all CONFIGURE_DEPENDS ${globs})
  set(sources ${all})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(ARG_PROGRAM)
    add_executable(${name} ${all})
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/src/${half}")
    target_link_libraries(${name} PRIVATE pvx_options ${ARG_LINKS})
    set_property(GLOBAL APPEND PROPERTY PVX_PROGRAMS ${name})
    set_property(GLOBAL PROPERTY PVX_FOLDER_${name} ${folders})
    return()
  endif()
  if(sources)
    add_library(${name} ${PVX_LIBRARY_TYPE} ${all})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src/${half}")
    target_link_libraries(${name} PUBLIC pvx_options ${ARG_LINKS})
  else()
    # A folder without code yet: still linkable, so later folders can name it.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/src/${half}")
    target_link_libraries(${name} INTERFACE pvx_options ${ARG_LINKS})
  endif()
  set_property(GLOBAL APPEND PROPERTY PVX_LIBRARIES ${name})
  if(half STREQUAL "core")
    set_property(GLOBAL APPEND PROPERTY PVX_CORE_LIBRARIES ${name})
  endif()
  set_property(GLOBAL PROPERTY PVX_FOLDER_${name} ${folders})
endfunction()

# pvx_tests(<library>): each tests/<folder of the library>/*.cpp becomes one GoogleTest
# program linked with the library (one program a file keeps builds and failures apart). A CMakeLists.txt in that folder, when present,
# is used instead (for helper programs or extra links).
# The library's subfolders are mirrored the same way (tests/core/model/dbinterface for
# src/core/model/dbinterface).
function(pvx_tests lib)
  get_property(folders GLOBAL PROPERTY PVX_FOLDER_${lib})
  foreach(folder IN LISTS folders)
    set(dir "${PROJECT_SOURCE_DIR}/tests/${folder}")
    if(EXISTS "${dir}/CMakeLists.txt")
      add_subdirectory("${dir}" "${CMAKE_BINARY_DIR}/tests/${folder}")
      continue()
    endif()
    file(GLOB sources CONFIGURE_DEPENDS "${dir}/*.cpp")
    foreach(src IN LISTS sources)
      get_filename_component(base "${src}" NAME_WE)
      pvx_test_program(test_${lib}_${base} "${src}" LINKS ${lib})
    endforeach()
  endforeach()
endfunction()

# pvx_test_program(<name> <sources...> LINKS <targets...>)
function(pvx_test_program name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  target_link_libraries(${name} PRIVATE pvx_options pvx_testsupport ${ARG_LINKS} GTest::gtest GTest::gmock)
  # Listing a sanitizer build on a busy machine can take longer than the 5 s default.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 TEST_PREFIX "${name}."
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()
