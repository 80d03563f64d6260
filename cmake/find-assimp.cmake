# Finds Assimp for the tool.  On Linux, Debian's package; for Windows, the
# static build that scripts/build-assimp-win32.sh makes from Debian's source
# into a cache folder outside the work tree.  Without it the win32 tool
# exports only its built-in sample.
if(WIN32)
  set(KESTROVE_ASSIMP_WIN32_DIR "" CACHE PATH
      "Assimp for 32-bit Windows, as scripts/build-assimp-win32.sh installs it")
  if(KESTROVE_ASSIMP_WIN32_DIR)
    # The folder lies outside the toolchain's find root.
    find_package(assimp CONFIG QUIET PATHS "${KESTROVE_ASSIMP_WIN32_DIR}" NO_DEFAULT_PATH
                 NO_CMAKE_FIND_ROOT_PATH)
  endif()
  if(NOT assimp_FOUND)
    message(STATUS "No Assimp for win32 in '${KESTROVE_ASSIMP_WIN32_DIR}': iqe-export reads no "
                   "model files (scripts/build-assimp-win32.sh builds it)")
  endif()
else()
  find_package(assimp CONFIG QUIET)
endif()
