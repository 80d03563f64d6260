# Finds meshoptimizer, which orders each IQM mesh for the vertex cache.  On
# x86-64 Linux, Debian's package; for the 32-bit builds, the static build
# that scripts/build-meshoptimizer.sh makes from Debian's source into a cache
# folder outside the work tree, with SSE2 arithmetic, so that the order (and
# the file's bytes) is the same on every build.
set(KESTROVE_MESHOPTIMIZER_DIR "" CACHE PATH
    "meshoptimizer as scripts/build-meshoptimizer.sh installs it (empty: the system's)")
if(KESTROVE_MESHOPTIMIZER_DIR)
  # The folder lies outside a cross toolchain's find root.
  find_package(meshoptimizer CONFIG QUIET PATHS "${KESTROVE_MESHOPTIMIZER_DIR}" NO_DEFAULT_PATH
               NO_CMAKE_FIND_ROOT_PATH)
elseif(CMAKE_SIZEOF_VOID_P EQUAL 8 AND NOT WIN32)
  find_package(meshoptimizer CONFIG QUIET)
endif()
if(NOT meshoptimizer_FOUND)
  if(WIN32)
    set(kestrove_meshopt_build win32)
  else()
    set(kestrove_meshopt_build linux-x86)
  endif()
  if(KESTROVE_MESHOPTIMIZER_DIR AND CMAKE_SIZEOF_VOID_P EQUAL 8 AND NOT WIN32)
    set(kestrove_meshopt_hint "an x86-64 build takes Debian's libmeshoptimizer-dev with "
                              "KESTROVE_MESHOPTIMIZER_DIR empty")
  elseif(KESTROVE_MESHOPTIMIZER_DIR)
    set(kestrove_meshopt_hint "scripts/build-meshoptimizer.sh ${kestrove_meshopt_build} builds it")
  elseif(CMAKE_SIZEOF_VOID_P EQUAL 8 AND NOT WIN32)
    set(kestrove_meshopt_hint "scripts/install-deps.sh installs Debian's libmeshoptimizer-dev")
  else()
    set(kestrove_meshopt_hint "set KESTROVE_MESHOPTIMIZER_DIR to the folder that "
                              "scripts/build-meshoptimizer.sh ${kestrove_meshopt_build} prints")
  endif()
  message(FATAL_ERROR "No meshoptimizer in '${KESTROVE_MESHOPTIMIZER_DIR}': "
                      ${kestrove_meshopt_hint})
endif()
