# The browser build's libraries under the names the native build gets from pkg-config.
# scripts/build-web builds each compiled one from its Debian source package and passes its
# install prefix; header-only ones come from the host's -dev packages.
foreach(dep BULLET SDL2 SQLITE3 IMGUI POLYCLIPPING GLU)
  if(NOT PITGOBBLER_WEB_${dep})
    message(FATAL_ERROR "PITGOBBLER_WEB_${dep} is not set: configure the browser build with scripts/build-web")
  endif()
endforeach()

function(pg_web_library name prefix includes libs)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(dirs)
  foreach(i ${includes})
    list(APPEND dirs ${prefix}/${i})
  endforeach()
  set(files)
  foreach(l ${libs})
    list(APPEND files ${prefix}/lib/lib${l}.a)
  endforeach()
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${dirs}"
                                           INTERFACE_LINK_LIBRARIES "${files}")
endfunction()

pg_web_library(PkgConfig::SQLITE3 ${PITGOBBLER_WEB_SQLITE3} include sqlite3)
pg_web_library(PkgConfig::BULLET ${PITGOBBLER_WEB_BULLET} include/bullet
               "BulletDynamics;BulletCollision;LinearMath")
pg_web_library(PkgConfig::POLYCLIPPING ${PITGOBBLER_WEB_POLYCLIPPING} include/polyclipping polyclipping)
pg_web_library(PkgConfig::GLU ${PITGOBBLER_WEB_GLU} include GLU)
pg_web_library(PkgConfig::SDL2 ${PITGOBBLER_WEB_SDL2} "include;include/SDL2" SDL2)
pg_web_library(PkgConfig::IMGUI ${PITGOBBLER_WEB_IMGUI} include/imgui imgui)
set_property(TARGET PkgConfig::IMGUI APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS IMGUI_IMPL_OPENGL_ES3)
# GL comes with the toolchain (WebGL 2 behind the GLES 3 headers).
add_library(PkgConfig::EPOXY INTERFACE IMPORTED GLOBAL)
# Header-only libraries, from the host's Debian packages. The host's include folder is not
# put on the path as a whole: its C library headers are not the toolchain's.
foreach(header glm nlohmann CLI tweeny stb)
  if(NOT EXISTS /usr/include/${header})
    message(FATAL_ERROR "/usr/include/${header} is missing: run scripts/install-web-deps")
  endif()
endforeach()
set(PG_WEB_HEADERS ${PROJECT_BINARY_DIR}/web-headers)
foreach(header glm nlohmann CLI tweeny)
  file(MAKE_DIRECTORY ${PG_WEB_HEADERS})
  file(CREATE_LINK /usr/include/${header} ${PG_WEB_HEADERS}/${header} SYMBOLIC)
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${PG_WEB_HEADERS})
add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${PG_WEB_HEADERS})
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
# The PNG writer's implementation, which the desktop gets from libstb.
file(WRITE ${PROJECT_BINARY_DIR}/stb_image_write.c
     "#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image_write.h>\n")
add_library(pg_web_stb STATIC ${PROJECT_BINARY_DIR}/stb_image_write.c)
target_include_directories(pg_web_stb PUBLIC /usr/include/stb)
target_compile_options(pg_web_stb PRIVATE -w)
