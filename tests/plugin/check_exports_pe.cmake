# The Windows plug-in's export table names exactly the four VXM_ functions,
# undecorated (no leading underscore, no @N), and its import table names no
# mingw runtime DLL: the host loads the one file and nothing else.
#   cmake -DOBJDUMP=... -DPLUGIN=kestrove.dll -P check_exports_pe.cmake
execute_process(COMMAND ${OBJDUMP} -p ${PLUGIN}
  OUTPUT_VARIABLE dump RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p failed on ${PLUGIN}")
endif()
# One list item per line.  Brackets would group list items, so they become
# angle brackets first.
string(REPLACE ";" "," dump "${dump}")
string(REPLACE "[" "<" dump "${dump}")
string(REPLACE "]" ">" dump "${dump}")
string(REPLACE "\n" ";" lines "${dump}")

# The names follow the "<Ordinal/Name Pointer> Table" heading, one per line
# as "<   0> Name", up to the next blank line.
set(names)
set(in_names FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^<Ordinal/Name Pointer> Table")
    set(in_names TRUE)
  elseif(in_names AND line MATCHES "^[ \t]*< *[0-9]+> (.+)$")
    list(APPEND names "${CMAKE_MATCH_1}")
  elseif(in_names AND line STREQUAL "")
    set(in_names FALSE)
  endif()
endforeach()
list(SORT names)
set(expected VXM_GetPluginInfo VXM_GetPluginVer VXM_Init VXM_Shutdown)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "exported: ${names}\nexpected: ${expected}")
endif()

set(imports)
set(runtime_imports)
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]*DLL Name: (.+)$")
    set(dll "${CMAKE_MATCH_1}")
    list(APPEND imports "${dll}")
    string(TOLOWER "${dll}" lower)
    if(lower MATCHES "^(libgcc_s|libstdc\\+\\+|libwinpthread)")
      list(APPEND runtime_imports "${dll}")
    endif()
  endif()
endforeach()
if(runtime_imports)
  message(FATAL_ERROR "imports mingw runtime DLLs: ${runtime_imports}\nall imports: ${imports}")
endif()
message(STATUS "exports: ${names}")
message(STATUS "imports: ${imports}")
