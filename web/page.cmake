# The web page: the program built to WebAssembly (included by the top-level
# CMakeLists.txt when configured with emcmake) and the page around it,
# assembled into one folder, ${CMAKE_BINARY_DIR}/page, that can be copied
# anywhere or opened as a file.
#
#   ASYNCIFY        the key wait stays a blocking call in C++ while the page
#                   waits for a key event
#   MODULARIZE      a factory, createQuelmaris(), loaded by a classic script
#                   (a page opened as a file may not load modules); every
#                   start of the program is a fresh instance
# The memory is fixed at start and never grows.
#
# Each program's page script is emscripten's loader followed by its
# WebAssembly compressed with gzip, in base64 for the terminal program and
# in Z85 for the planner (web/pack_module.py says why): a page
# opened as a file can fetch nothing, so the bytes travel inside the script,
# and compressed they take less than half the room of emscripten's
# SINGLE_FILE (the WebAssembly in plain base64). web/quelmaris-wasm.js, a
# page script of its own, inflates them (DecompressionStream) and hands them
# to the factory as wasmBinary.

set(QUELMARIS_WEB_MODULES "${CMAKE_CURRENT_SOURCE_DIR}/web/node_modules"
  CACHE PATH "The page's npm packages (npm ci in web/)")

set(quelmaris_web_link_options
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sMODULARIZE -sEXPORT_NAME=createQuelmaris
  -sENVIRONMENT=web
  -sINITIAL_MEMORY=16777216 -sALLOW_MEMORY_GROWTH=0
  -sEXIT_RUNTIME=0)

add_executable(quelmaris_web entry/web_main.cpp)
target_link_libraries(quelmaris_web PRIVATE quelmaris_dialogue quelmaris_device)
target_link_options(quelmaris_web PRIVATE ${quelmaris_web_link_options})
set_target_properties(quelmaris_web PROPERTIES OUTPUT_NAME quelmaris SUFFIX .js)

# The same page with a program that ends at once: the baseline of the
# load-time figure.
add_executable(quelmaris_web_empty benchmarks/web/empty_program.cpp)
target_link_libraries(quelmaris_web_empty PRIVATE quelmaris_device)
target_link_options(quelmaris_web_empty PRIVATE ${quelmaris_web_link_options})
set_target_properties(quelmaris_web_empty PROPERTIES OUTPUT_NAME quelmaris SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/empty-program)

# The night planner for the page's Night view (entry/night_web_main.cpp):
# one function called from the page with the arguments, the zones built in.
# Its own script, quelmaris-night.js, loaded by the page when the view is
# first opened; -Oz at link for size, the memory grows for long lists.
#   --no-entry      no main: the page calls quelmaris_night_run
add_executable(quelmaris_night_web entry/night_web_main.cpp)
target_link_libraries(quelmaris_night_web PRIVATE quelmaris_night_zones)
# The planner's own code compiled for size too (the release build's -O3
# inlines and unrolls it to half as much again, compressed): it travels in
# the page. Its arithmetic is its own, in double precision with no
# contraction, and WebAssembly's is exact IEEE at every level, so its output
# stays byte for byte the same.
target_compile_options(quelmaris_night PRIVATE -Oz)
target_compile_options(quelmaris_night_web PRIVATE -Oz)
target_link_options(quelmaris_night_web PRIVATE
  -Oz --no-entry
  -sMODULARIZE -sEXPORT_NAME=createQuelmarisNight
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=0
  -sEXPORTED_RUNTIME_METHODS=HEAPU8)
set_target_properties(quelmaris_night_web PROPERTIES OUTPUT_NAME quelmaris-night SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/night-web)

set(quelmaris_page_sources
  ${CMAKE_CURRENT_SOURCE_DIR}/web/index.html
  ${CMAKE_CURRENT_SOURCE_DIR}/web/quelmaris.css)
# The page's own scripts, copied without their whole-line comments.
set(quelmaris_page_scripts
  ${CMAKE_CURRENT_SOURCE_DIR}/web/quelmaris-wasm.js
  ${CMAKE_CURRENT_SOURCE_DIR}/web/quelmaris-page.js
  ${CMAKE_CURRENT_SOURCE_DIR}/web/quelmaris-night-view.js)
set(quelmaris_strip_comments ${CMAKE_CURRENT_SOURCE_DIR}/web/strip_comments.py)
set(quelmaris_page_libraries
  ${QUELMARIS_WEB_MODULES}/@xterm/xterm/lib/xterm.js
  ${QUELMARIS_WEB_MODULES}/@xterm/xterm/css/xterm.css
  ${QUELMARIS_WEB_MODULES}/@xterm/addon-fit/lib/addon-fit.js)

if(NOT QUELMARIS_PYTHON)
  message(FATAL_ERROR "The web page needs python3 to pack its programs.")
endif()
set(quelmaris_pack_module ${CMAKE_CURRENT_SOURCE_DIR}/web/pack_module.py)

# pack_module(TARGET FACTORY OUTPUT [--base64]): TARGET's loader and
# WebAssembly as one page script.
function(pack_module target factory output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${QUELMARIS_PYTHON} ${quelmaris_pack_module} ${ARGN}
      $<TARGET_FILE:${target}> $<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>.wasm
      ${factory} ${output}
    DEPENDS ${target} ${quelmaris_pack_module}
    COMMENT "Packing ${factory} with its WebAssembly compressed"
    VERBATIM)
endfunction()

pack_module(quelmaris_web createQuelmaris ${CMAKE_BINARY_DIR}/packed/quelmaris.js --base64)
pack_module(quelmaris_web_empty createQuelmaris ${CMAKE_BINARY_DIR}/packed/empty-program/quelmaris.js --base64)
pack_module(quelmaris_night_web createQuelmarisNight ${CMAKE_BINARY_DIR}/packed/quelmaris-night.js)

# assemble_page(TARGET FOLDER PROGRAM): PROGRAM a packed quelmaris.js.
function(assemble_page target folder program)
  set(night ${CMAKE_BINARY_DIR}/packed/quelmaris-night.js)
  add_custom_command(OUTPUT ${folder}/quelmaris.js
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${folder}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${CMAKE_COMMAND} -E copy ${quelmaris_page_sources} ${quelmaris_page_libraries} ${folder}
    COMMAND ${QUELMARIS_PYTHON} ${quelmaris_strip_comments} ${folder} ${quelmaris_page_scripts}
    COMMAND ${CMAKE_COMMAND} -E copy ${program} ${folder}/quelmaris.js
    COMMAND ${CMAKE_COMMAND} -E copy ${night} ${folder}/quelmaris-night.js
    DEPENDS ${program} ${night} ${quelmaris_page_sources} ${quelmaris_page_scripts} ${quelmaris_page_libraries}
      ${quelmaris_strip_comments}
    COMMENT "Assembling the page in ${folder}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${folder}/quelmaris.js)
endfunction()

assemble_page(quelmaris_page ${CMAKE_BINARY_DIR}/page ${CMAKE_BINARY_DIR}/packed/quelmaris.js)
assemble_page(quelmaris_empty_page ${CMAKE_BINARY_DIR}/empty-page
  ${CMAKE_BINARY_DIR}/packed/empty-program/quelmaris.js)
