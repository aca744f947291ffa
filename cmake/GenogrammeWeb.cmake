# The browser module: the core compiled to WebAssembly with Emscripten, the
# browser's Intl in place of ICU. Configured with
#   emcmake cmake -S . -B build-wasm -G Ninja -DCMAKE_BUILD_TYPE=Release
# (scripts/web.sh does it); only the core, the catalogue step and the module
# are built here.

# Debian's nlohmann_json package points at /usr/include, where the host's C
# library headers would shadow Emscripten's: a folder holding nlohmann/ alone.
find_path(GENOGRAMME_NLOHMANN_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(nlohmann_only "${CMAKE_BINARY_DIR}/nlohmann-only")
file(MAKE_DIRECTORY "${nlohmann_only}")
file(CREATE_LINK "${GENOGRAMME_NLOHMANN_INCLUDE}/nlohmann" "${nlohmann_only}/nlohmann" SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${nlohmann_only}")

# WebAssembly's own exceptions: smaller and faster than the JavaScript-based ones.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

add_subdirectory(tools)
# The catalogue step runs under node at build time and reads the host's files
# (Emscripten's default emulator line carries a flag today's node refuses;
# node 18-20 need their fetch switched off for the loader to read a local file).
find_program(GENOGRAMME_NODE node REQUIRED NO_CMAKE_FIND_ROOT_PATH)
target_link_options(embed_catalogue PRIVATE -sNODERAWFS=1)
set_target_properties(embed_catalogue PROPERTIES CROSSCOMPILING_EMULATOR "${GENOGRAMME_NODE};--no-experimental-fetch")
add_subdirectory(src/core)
add_subdirectory(src/editing)
add_subdirectory(web/module)
# The same language-rule questions answered through Intl, for the web tests.
add_subdirectory(tests/web tests/web)
target_link_options(locale_rules_oracle PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node)
