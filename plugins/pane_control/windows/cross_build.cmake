# The Windows builds of the window-control and version plug-ins, cross-compiled with MinGW-w64
# on a non-Windows host: pane_control_plugin.dll and version_probe_plugin.dll land in the common
# bin folder. The cross compiler is driven directly (as for hive_reader.dll), so none of the
# host's flags (sanitizers, -fPIC) reach it. Everything is linked statically: a DLL needs only
# the system's own libraries.
find_program(FLUZZ_MINGW_CXX x86_64-w64-mingw32-g++)
find_program(FLUZZ_MINGW_AR x86_64-w64-mingw32-ar)
find_program(FLUZZ_MINGW_WINDRES x86_64-w64-mingw32-windres)
if(NOT FLUZZ_MINGW_CXX OR NOT FLUZZ_MINGW_AR OR NOT FLUZZ_MINGW_WINDRES)
  message(WARNING
    "\n*** x86_64-w64-mingw32-g++ not found: the Windows plug-in DLLs are NOT built and their Wine test "
    "cannot run.\n*** Install g++-mingw-w64-x86-64 (scripts/bootstrap.sh).\n")
  return()
endif()

set(_src ${PROJECT_SOURCE_DIR}/src)
set(_out ${CMAKE_BINARY_DIR}/bin)
set(_work ${CMAKE_CURRENT_BINARY_DIR}/mingw)
file(MAKE_DIRECTORY ${_work})
set(FLUZZ_MINGW_CXX_FLAGS -std=c++20 -O2 -Wall -Wextra -I${_src})
if(FLUZZ_WERROR)
  list(APPEND FLUZZ_MINGW_CXX_FLAGS -Werror)
endif()
set(FLUZZ_MINGW_CXX_FLAGS ${FLUZZ_MINGW_CXX_FLAGS} CACHE INTERNAL "")
set(FLUZZ_MINGW_LINK_FLAGS -static -static-libgcc -static-libstdc++ CACHE INTERNAL "")

# The channel library, compiled once for the DLLs and the Windows test programs. The host side
# (plugin_host.cpp) casts GetProcAddress's generic function pointer to the entry point's type,
# which -Wextra reports on this compiler; that cast is how Win32 hands out entry points.
set(_channel binary_messenger encodable_value method_channel plugin_host registrar_messenger standard_codec)
set(_channel_sources)
set(_channel_objects)
foreach(name ${_channel})
  list(APPEND _channel_sources ${_src}/channel/${name}.cpp)
  list(APPEND _channel_objects ${_work}/${name}.o)
endforeach()
file(GLOB _channel_headers ${_src}/channel/*.h)
set(_channel_lib ${_work}/libfluzz_channel_win.a)
add_custom_command(
  OUTPUT ${_channel_lib}
  COMMAND ${FLUZZ_MINGW_CXX} ${FLUZZ_MINGW_CXX_FLAGS} -Wno-cast-function-type -c ${_channel_sources}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${_channel_lib}
  COMMAND ${FLUZZ_MINGW_AR} rcs ${_channel_lib} ${_channel_objects}
  WORKING_DIRECTORY ${_work}
  DEPENDS ${_channel_sources} ${_channel_headers}
  COMMENT "Cross-compiling the channel library with MinGW-w64"
  VERBATIM)
add_custom_target(fluzz_channel_win DEPENDS ${_channel_lib})
set_target_properties(fluzz_channel_win PROPERTIES FLUZZ_ARCHIVE ${_channel_lib})

set(_here ${CMAKE_CURRENT_SOURCE_DIR})
set(_pane_sources ${_here}/common/call_arguments.cpp ${_here}/windows/pane_control_plugin.cpp
                  ${_here}/windows/platform_version.cpp)
set(_pane_headers ${_here}/common/call_arguments.h ${_here}/windows/pane_control_plugin.h
                  ${_here}/windows/platform_version.h)
set(_version_sources ${_here}/../version_probe/linux/version_probe_plugin.cpp ${_here}/windows/platform_version.cpp)

# Only the entry points marked for export (FLUZZ_PLUGIN_EXPORT) are exported.
add_custom_command(
  OUTPUT ${_out}/pane_control_plugin.dll
  COMMAND ${FLUZZ_MINGW_CXX} ${FLUZZ_MINGW_CXX_FLAGS} -shared ${FLUZZ_MINGW_LINK_FLAGS} -s
          -o ${_out}/pane_control_plugin.dll ${_pane_sources} ${_channel_lib} -luser32 -lgdi32
  DEPENDS ${_pane_sources} ${_pane_headers} ${_channel_lib}
  COMMENT "Cross-compiling pane_control_plugin.dll with MinGW-w64"
  VERBATIM)
add_custom_command(
  OUTPUT ${_out}/version_probe_plugin.dll
  COMMAND ${FLUZZ_MINGW_CXX} ${FLUZZ_MINGW_CXX_FLAGS} -I${_here}/windows -shared ${FLUZZ_MINGW_LINK_FLAGS} -s
          -o ${_out}/version_probe_plugin.dll ${_version_sources} ${_channel_lib}
  DEPENDS ${_version_sources} ${_here}/windows/platform_version.h ${_channel_lib}
  COMMENT "Cross-compiling version_probe_plugin.dll with MinGW-w64"
  VERBATIM)
add_custom_target(pane_control_plugin_win ALL
  DEPENDS ${_out}/pane_control_plugin.dll ${_out}/version_probe_plugin.dll)
