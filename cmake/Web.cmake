# The web build: the same programs compiled to WebAssembly by Emscripten,
# linked twice each, for node (headless, on the host's files: the same runs
# as the desktop build's) and for the browser (the window frontend on
# Emscripten's SDL2, the data preloaded, the settings kept in IndexedDB).
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "SKYRIG_WEB needs Emscripten's toolchain (emcmake cmake, or scripts/web.sh)")
endif()
if(SKYRIG_TESTS OR SKYRIG_BENCH OR SKYRIG_VIDEO OR SKYRIG_FUZZ)
  message(FATAL_ERROR "SKYRIG_WEB builds the programs only: -DSKYRIG_TESTS=OFF -DSKYRIG_BENCH=OFF -DSKYRIG_VIDEO=OFF")
endif()

# The model loader reports a bad file by throwing: exceptions stay on.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The build-time tools, from a desktop build.
foreach(tool fontgen skyres)
  find_program(SKYRIG_${tool}_PROGRAM ${tool} PATHS ${SKYRIG_HOST_TOOLS}/tools/${tool} NO_DEFAULT_PATH
    NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  add_executable(${tool} IMPORTED)
  set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION ${SKYRIG_${tool}_PROGRAM})
endforeach()

set(SKYRIG_WEB_COMMON_LINK -sALLOW_MEMORY_GROWTH=1 -sTOTAL_STACK=1048576 -sEXIT_RUNTIME=1)

# skyrig_web_programs(): the node and browser builds of SKYRIG and TEST,
# beside the programs of the ready-to-fly folder.
function(skyrig_web_programs)
  # The desktop's own program targets are not linked for WebAssembly.
  set_target_properties(skyrig txtest_program PROPERTIES EXCLUDE_FROM_ALL TRUE)
  # What the browser's programs find in their folder: skyrig.res and the models.
  set(data ${CMAKE_BINARY_DIR}/web-data)
  file(GLOB models CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/models/*.POL ${PROJECT_SOURCE_DIR}/assets/models/*.FM)
  add_custom_command(OUTPUT ${data}/skyrig.res
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${data}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${data}
    COMMAND ${CMAKE_COMMAND} -E copy ${SKYRIG_FLY_DIR}/skyrig.res ${models} ${data}
    DEPENDS ${SKYRIG_FLY_DIR}/skyrig.res ${models}
    COMMENT "Gathering the browser's data")
  add_custom_target(skyrig_web_data DEPENDS ${data}/skyrig.res)
  foreach(program skyrig txtest)
    if(program STREQUAL "skyrig")
      set(lib shell)
      set(main ${PROJECT_SOURCE_DIR}/src/shell/main.cpp)
    else()
      set(lib txtest)
      set(main ${PROJECT_SOURCE_DIR}/src/txtest/main.cpp)
    endif()
    # node: headless only, the host's own files and environment.
    add_executable(${program}_node ${main})
    target_link_libraries(${program}_node PRIVATE ${lib} platform_main_headless)
    target_link_options(${program}_node PRIVATE ${SKYRIG_WEB_COMMON_LINK} -sNODERAWFS=1
      -sWASM_ASYNC_COMPILATION=0 -sENVIRONMENT=node --pre-js=${PROJECT_SOURCE_DIR}/web/node-pre.js)
    set_target_properties(${program}_node PROPERTIES OUTPUT_NAME ${program}-node SUFFIX .js
      RUNTIME_OUTPUT_DIRECTORY ${SKYRIG_FLY_DIR} LINK_DEPENDS ${PROJECT_SOURCE_DIR}/web/node-pre.js)
    # The browser: the window frontend, the ready-to-fly folder's data.
    add_executable(${program}_web ${main})
    target_link_libraries(${program}_web PRIVATE ${lib} platform_main)
    target_link_options(${program}_web PRIVATE ${SKYRIG_WEB_COMMON_LINK} -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=262144
      -sENVIRONMENT=web -sMODULARIZE=0 -sINVOKE_RUN=0 -sFORCE_FILESYSTEM=1 -lidbfs.js
      # What SDL's sound calls from its JavaScript.
      --js-library=${PROJECT_SOURCE_DIR}/web/sdl-deps.js "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=[skyrig_sdl_js_deps]"
      "-sEXPORTED_RUNTIME_METHODS=[callMain,FS,IDBFS]"
      --pre-js=${PROJECT_SOURCE_DIR}/web/browser-pre.js "--preload-file=${data}@/skyrig")
    set_target_properties(${program}_web PROPERTIES OUTPUT_NAME ${program} SUFFIX .js
      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/site LINK_DEPENDS "${PROJECT_SOURCE_DIR}/web/browser-pre.js;${PROJECT_SOURCE_DIR}/web/sdl-deps.js")
    add_dependencies(${program}_web skyrig_web_data)
  endforeach()
endfunction()
