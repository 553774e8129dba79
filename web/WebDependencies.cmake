# The browser build's libraries: SDL2, Bullet, SQLite and fmt compiled to WebAssembly by
# scripts/web-deps from Debian's source packages, and the header-only ones copied beside them,
# all in one prefix (SHARDSHOT_WEB_DEPS). They take the names the desktop build's packages give
# their targets, so the modules link the same names on both.
set(SHARDSHOT_WEB_DEPS "" CACHE PATH "The prefix scripts/web-deps built (its last line of output)")
if(NOT SHARDSHOT_WEB_DEPS OR NOT EXISTS "${SHARDSHOT_WEB_DEPS}/include/SDL2/SDL.h")
  message(FATAL_ERROR "The browser build needs its libraries: configure with "
    "-DSHARDSHOT_WEB_DEPS=\"$(scripts/web-deps | tail -n 1)\" (scripts/play --web does this)")
endif()

function(shardshot_web_library name)
  cmake_parse_arguments(ARG "" "" "LIBS;INCLUDES;DEFINES;OPTIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(includes "${SHARDSHOT_WEB_DEPS}/include")
  foreach(dir IN LISTS ARG_INCLUDES)
    list(APPEND includes "${SHARDSHOT_WEB_DEPS}/include/${dir}")
  endforeach()
  set(libs "")
  foreach(lib IN LISTS ARG_LIBS)
    set(file "${SHARDSHOT_WEB_DEPS}/lib/lib${lib}.a")
    if(NOT EXISTS "${file}")
      message(FATAL_ERROR "${file} is missing: run scripts/web-deps again")
    endif()
    list(APPEND libs "${file}")
  endforeach()
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${includes}"
    INTERFACE_LINK_LIBRARIES "${libs};${ARG_OPTIONS}" INTERFACE_COMPILE_DEFINITIONS "${ARG_DEFINES}")
endfunction()

shardshot_web_library(fmt::fmt LIBS fmt)
shardshot_web_library(glm::glm)
shardshot_web_library(nlohmann_json::nlohmann_json)
shardshot_web_library(SQLite::SQLite3 LIBS sqlite3)
# Order matters for static libraries: each before the ones it uses.
shardshot_web_library(PkgConfig::BULLET INCLUDES bullet LIBS BulletDynamics BulletCollision LinearMath)
# SDL's browser audio calls two of emscripten's JavaScript helpers, which a link includes only
# when asked; web-deps lists them.
shardshot_web_library(PkgConfig::SDL2 INCLUDES SDL2 LIBS SDL2
  OPTIONS "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${SHARDSHOT_WEB_DEPS}/lib/sdl2-js-functions.txt")
# Debian's libstb holds the compiled image reader and font rasteriser; here they are compiled
# from the same headers.
add_library(shardshot_web_stb STATIC ${CMAKE_CURRENT_LIST_DIR}/StbLibrary.c)
target_include_directories(shardshot_web_stb SYSTEM PRIVATE "${SHARDSHOT_WEB_DEPS}/include/stb")
shardshot_web_library(PkgConfig::STB INCLUDES stb OPTIONS shardshot_web_stb)
# WebGL 2 is OpenGL ES 3.0; emscripten's own headers and library give it.
shardshot_web_library(PkgConfig::GLES OPTIONS "-sMIN_WEBGL_VERSION=2;-sMAX_WEBGL_VERSION=2")
# No threads in the page: the engine runs what it would hand to a thread on the main one.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
