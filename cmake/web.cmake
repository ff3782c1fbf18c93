# Toolchain of the browser build (the "web" preset; scripts/web drives it): emscripten, over the
# libraries that scripts/web-deps built into ZEST_WEB_DEPS (its prefix, from the environment
# or the cache). The game's code compiles as it does for the desktop, with exceptions on.
execute_process(COMMAND em-config EMSCRIPTEN_ROOT OUTPUT_VARIABLE ZEST_EMSCRIPTEN_ROOT OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT ZEST_EMSCRIPTEN_ROOT)
  message(FATAL_ERROR "The web build needs emscripten (Debian package emscripten): run scripts/web")
endif()
include(${ZEST_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

if(NOT ZEST_WEB_DEPS)
  set(ZEST_WEB_DEPS "$ENV{ZEST_WEB_DEPS}")
endif()
if(NOT EXISTS "${ZEST_WEB_DEPS}/.complete")
  message(FATAL_ERROR "ZEST_WEB_DEPS='${ZEST_WEB_DEPS}' is not a prefix that scripts/web-deps completed")
endif()
set(ZEST_WEB_DEPS "${ZEST_WEB_DEPS}" CACHE PATH "Prefix of the web build's libraries (scripts/web-deps)")
list(APPEND CMAKE_FIND_ROOT_PATH "${ZEST_WEB_DEPS}")
list(APPEND CMAKE_PREFIX_PATH "${ZEST_WEB_DEPS}")
# pkg-config looks in the prefix alone, and the static libraries need their own dependencies.
set(ENV{PKG_CONFIG_LIBDIR} "${ZEST_WEB_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(PKG_CONFIG_ARGN --static)

# The code catches exceptions; emscripten leaves them off unless asked at compile and link.
set(CMAKE_C_FLAGS_INIT "-fexceptions")
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")
# emcc's optimiser runs under node and needs Debian's acorn, which a node installed elsewhere
# does not look for: without it every optimised link fails, silently inside CMake's checks.
set(ENV{NODE_PATH} "/usr/share/nodejs")
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
