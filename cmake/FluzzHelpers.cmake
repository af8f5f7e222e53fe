# fluzz_glob_sources(<out-var> <dir>...) — every .cpp/.h under the given folders of src/.
function(fluzz_glob_sources out)
  set(result)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# fluzz_add_gtest(<name> DIR <folder> LIBS <libs...> [LABELS <labels...>] [TIMEOUT <s>] [ENV <k=v>...])
# The label "x11" marks tests of the shared test X display; they never run side by side.
# One test program per folder of tests/; every .cpp in it is part of the program, and each
# GoogleTest case becomes its own ctest entry with a timeout.
function(fluzz_add_gtest name)
  cmake_parse_arguments(T "" "DIR;TIMEOUT" "LIBS;LABELS;ENV" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${T_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "_plugin\\.cpp$")
  if(NOT srcs)
    return()
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  target_compile_definitions(${name} PRIVATE FLUZZ_TEST_DATA_DIR="${T_DIR}/data"
                                             FLUZZ_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  set(props TIMEOUT ${T_TIMEOUT} ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  # Further variables reach each test through a launcher, `env VAR=value... program`: a list
  # in a test property does not survive the discovery step below, the target's launcher does.
  # A launcher the target already has (a wrapper script) runs under `env` in turn.
  if(T_ENV)
    find_program(FLUZZ_ENV_PROGRAM env REQUIRED)
    set(command ${FLUZZ_ENV_PROGRAM} ${T_ENV})
    get_target_property(launcher ${name} CROSSCOMPILING_EMULATOR)
    if(launcher)
      list(APPEND command ${launcher})
    endif()
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${command}")
  endif()
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  # Tests on the shared X display click, type and take screenshots there: one at a time.
  if("x11" IN_LIST T_LABELS)
    list(APPEND props RESOURCE_LOCK fluzz_x_display)
  endif()
  # Discovery runs when ctest starts (in the test environment), not at build time, so GUI
  # test programs never need a display while building.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
endfunction()

# fluzz_library(<name> DIRS <folders...> [PUBLIC <libs...>] [PRIVATE <libs...>])
# A static library made of every source under the given folders. While a folder holds no
# sources yet the target is an interface library, so dependents link either way.
function(fluzz_library name)
  cmake_parse_arguments(L "" "" "DIRS;PUBLIC;PRIVATE" ${ARGN})
  fluzz_glob_sources(srcs ${L_DIRS})
  list(FILTER srcs INCLUDE REGEX "\\.cpp$")
  if(srcs)
    fluzz_glob_sources(all ${L_DIRS})
    add_library(${name} STATIC ${all})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${L_PUBLIC} PRIVATE ${L_PRIVATE})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${L_PUBLIC})
  endif()
endfunction()
