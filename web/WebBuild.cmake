# The browser build, configured with emcmake (Debian's emscripten): the same modules as the
# desktop, compiled to WebAssembly, with the libraries scripts/web-deps made.
include(${CMAKE_CURRENT_LIST_DIR}/WebDependencies.cmake)

# Each module's sources compiled as batches of files: the headers they share (the JSON reader,
# fmt, glm, Bullet) are read once per batch instead of once per file, which more than halves the
# build's processor time (14.3 against 5.4 processor-minutes). -O2: -O3 took a third longer to
# build (7.2) for a program of the same size.
set(SHARDSHOT_UNITY ON CACHE BOOL "" FORCE)
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")

# emscripten's standard library lacks a few C++20 pieces; web/compat stands in for them, ahead
# of the library's own headers, and nowhere but here.
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_LIST_DIR}/compat)
# The game reports faults by exception (content files, saved progress); emscripten turns them
# off unless asked, at compile and link alike.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# emscripten's linker runs node scripts that need Debian's node modules.
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
