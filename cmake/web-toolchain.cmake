# The browser build: Debian's emscripten, with the libraries scripts/web-deps built into
# PULSEHOP_WEB_SYSROOT found before anything of the host.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(PULSEHOP_WEB_SYSROOT "$ENV{PULSEHOP_WEB_SYSROOT}" CACHE PATH "the libraries built by scripts/web-deps")
list(APPEND CMAKE_FIND_ROOT_PATH "${PULSEHOP_WEB_SYSROOT}")
list(APPEND CMAKE_PREFIX_PATH "${PULSEHOP_WEB_SYSROOT}")
# Headers this emscripten lacks, written for it (web/include).
get_filename_component(_pulsehop_web_include "${CMAKE_CURRENT_LIST_DIR}/../web/include" ABSOLUTE)
string(APPEND CMAKE_CXX_FLAGS_INIT " -isystem ${_pulsehop_web_include} -Wno-deprecated-experimental-coroutine")
# Coroutines hand over by tail calls, which WebAssembly has behind a feature flag.
string(APPEND CMAKE_CXX_FLAGS_INIT " -mtail-call")
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -mtail-call")
