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
  # SDL's browser code calls these JavaScript helpers of the toolchain by name.
  # (The list is in a file: a "$" does not pass through the generated build files.)
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/app/web/library-funcs.json
  "SHELL:--preload-file ${PG_FONT_DIR}/Comfortaa-Bold.ttf@${PG_FONT_DIR}/Comfortaa-Bold.ttf"
  "SHELL:--preload-file ${PG_FONT_DIR}/Comfortaa-Regular.ttf@${PG_FONT_DIR}/Comfortaa-Regular.ttf")
add_custom_target(pitgobbler-web ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/app/web/index.html
          ${PITGOBBLER_WEB_OUT}/index.html
  DEPENDS pitgobbler ${PROJECT_SOURCE_DIR}/app/web/index.html VERBATIM)
