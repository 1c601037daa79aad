# The browser build's program: app/main.cpp as JavaScript + WebAssembly, the interface font
# as a preloaded data file, and the page, all in PITGOBBLER_WEB_OUT.
if(NOT PITGOBBLER_WEB_OUT)
  set(PITGOBBLER_WEB_OUT ${PROJECT_BINARY_DIR}/www)
endif()
target_link_libraries(pg_render PUBLIC pg_web_stb)
# The game reports failures by exception at a few edges (a shader that does not compile).
foreach(t pg_platform pg_physics pg_render pg_game pg_app pitgobbler)
  target_compile_options(${t} PRIVATE -fexceptions -Wno-deprecated-experimental-coroutine)
endforeach()
set(PG_FONT_DIR /usr/share/fonts/truetype/comfortaa)
set_target_properties(pitgobbler PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${PITGOBBLER_WEB_OUT}
  OUTPUT_NAME pitgobbler SUFFIX .js)
target_link_options(pitgobbler PRIVATE
  -fexceptions
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sEXIT_RUNTIME=0
  -sEXPORTED_RUNTIME_METHODS=callMain
  # The data folder in the browser's persistent storage (app/web/saves.js).
  -lidbfs.js
  "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/app/web/saves.js"
  # SDL's browser code calls these JavaScript helpers of the toolchain by name.
  # (The list is in a file: a "$" does not pass through the generated build files.)
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/app/web/library-funcs.json
  "SHELL:--preload-file ${PG_FONT_DIR}/Comfortaa-Bold.ttf@${PG_FONT_DIR}/Comfortaa-Bold.ttf"
  "SHELL:--preload-file ${PG_FONT_DIR}/Comfortaa-Regular.ttf@${PG_FONT_DIR}/Comfortaa-Regular.ttf")
set_property(TARGET pitgobbler APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/app/web/saves.js)

# The icons of the installed page, drawn by the desktop's icon tool, here built for Node
# with the real file system.
add_executable(pitgobbler-web-icon packaging/IconRenderer.cpp)
target_link_libraries(pitgobbler-web-icon PRIVATE pg_web_stb)
target_link_options(pitgobbler-web-icon PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sENVIRONMENT=node
  -sWASM_ASYNC_COMPILATION=0)
set(PG_WEB_ICONS ${PITGOBBLER_WEB_OUT}/icons/192.png ${PITGOBBLER_WEB_OUT}/icons/512.png)
add_custom_command(OUTPUT ${PG_WEB_ICONS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PITGOBBLER_WEB_OUT}/icons
  COMMAND node $<TARGET_FILE:pitgobbler-web-icon> ${PITGOBBLER_WEB_OUT}/icons 192 512
  DEPENDS pitgobbler-web-icon VERBATIM)

# The page and what it installs with; the service worker last, as it names every other
# file by its hash.
set(PG_WEB_FILES index.html manifest.webmanifest pitgobbler.js pitgobbler.wasm pitgobbler.data
                 icons/192.png icons/512.png)
add_custom_command(OUTPUT ${PITGOBBLER_WEB_OUT}/sw.js
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/app/web/index.html
          ${PITGOBBLER_WEB_OUT}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/app/web/manifest.webmanifest
          ${PITGOBBLER_WEB_OUT}/manifest.webmanifest
  COMMAND ${CMAKE_COMMAND} -DWWW=${PITGOBBLER_WEB_OUT} -DTEMPLATE=${PROJECT_SOURCE_DIR}/app/web/sw.js.in
          "-DFILES=${PG_WEB_FILES}" -P ${PROJECT_SOURCE_DIR}/cmake/WebServiceWorker.cmake
  DEPENDS pitgobbler ${PG_WEB_ICONS} ${PROJECT_SOURCE_DIR}/app/web/index.html
          ${PROJECT_SOURCE_DIR}/app/web/manifest.webmanifest ${PROJECT_SOURCE_DIR}/app/web/sw.js.in
          ${PROJECT_SOURCE_DIR}/cmake/WebServiceWorker.cmake
  VERBATIM)
add_custom_target(pitgobbler-web ALL DEPENDS ${PITGOBBLER_WEB_OUT}/sw.js)

# The same program for Node: the headless runs of the desktop build, on the real file system
# (--data-dir is a folder of the machine), for comparing the two builds' summaries and
# timing the simulation. Built on request (scripts/build-web --node), into its own folder:
# it is not part of the page.
if(NOT PITGOBBLER_NODE_OUT)
  set(PITGOBBLER_NODE_OUT ${PROJECT_BINARY_DIR}/node)
endif()
add_executable(pitgobbler-node EXCLUDE_FROM_ALL app/main.cpp)
target_link_libraries(pitgobbler-node PRIVATE pg_app)
target_compile_options(pitgobbler-node PRIVATE -fexceptions)
set_property(TARGET pitgobbler-node APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/app/web/node-env.js)
set_target_properties(pitgobbler-node PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${PITGOBBLER_NODE_OUT}
  OUTPUT_NAME pitgobbler SUFFIX .js)
target_link_options(pitgobbler-node PRIVATE
  -fexceptions
  -sENVIRONMENT=node -sNODERAWFS=1
  # The renderer is linked but never started: headless runs draw nothing (--capture, which
  # needs a canvas, says it cannot render).
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  # The module is compiled from the file at start: this toolchain's asynchronous loader
  # would fetch() it, and Node's fetch takes no file paths.
  -sWASM_ASYNC_COMPILATION=0
  "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/app/web/node-env.js"
  # The exit code of main is the process's, as with the desktop program.
  -sEXIT_RUNTIME=1
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/app/web/library-funcs.json)
