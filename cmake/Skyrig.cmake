# The layers, read from src/layers.txt (which tests/layers/check_layers.sh
# reads too): each library's layer number, lowest first.
file(STRINGS ${PROJECT_SOURCE_DIR}/src/layers.txt layer_rows REGEX "^[a-z]")
foreach(row ${layer_rows})
  string(REGEX REPLACE "[ \t]+" ";" fields "${row}")
  list(GET fields 1 library)
  list(GET fields 2 layer)
  set(SKYRIG_LAYER_OF_${library} ${layer})
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/layers.txt)

# The layer number of a library, or -1 for one outside the layers.
function(skyrig_layer_of name out)
  if(DEFINED SKYRIG_LAYER_OF_${name})
    set(${out} ${SKYRIG_LAYER_OF_${name}} PARENT_SCOPE)
  else()
    set(${out} -1 PARENT_SCOPE)
  endif()
endfunction()

# skyrig_library(NAME [DEPS lib...])
# A library built from every .cpp of the calling folder except main.cpp.
# DEPS may name only libraries of lower layers.
function(skyrig_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  skyrig_layer_of(${name} own)
  foreach(dep ${ARG_DEPS})
    skyrig_layer_of(${dep} theirs)
    if(theirs GREATER_EQUAL 0 AND NOT theirs LESS own)
      message(FATAL_ERROR "${name} may not depend on ${dep}: src/layers.txt puts ${dep} in layer ${theirs}, ${name} in layer ${own}")
    endif()
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# skyrig_tests(NAME [SERIAL] [DEPS lib...])
# A GoogleTest binary from every .cpp of the calling test folder, run from
# that folder so fixtures can be found by relative path. SERIAL tests run
# on their own, never beside other tests: they measure against the host's
# real clock.
function(skyrig_tests name)
  cmake_parse_arguments(ARG "SERIAL" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE test_support ${ARG_DEPS} GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    SKYRIG_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}"
    SKYRIG_FLY_DIR="${SKYRIG_FLY_DIR}")
  set(properties "")
  if(ARG_SERIAL)
    set(properties PROPERTIES RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60 ${properties})
endfunction()
